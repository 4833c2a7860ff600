// DIAGNOSTIC HOOK, in the browser test's build only (after web_boot.js):
// Module.tilepathProbe (see web_probe.hpp).
Module['tilepathProbe'] = {
  state: function() {
    var state = JSON.parse(UTF8ToString(Module['_tilepath_probe_state']()));
    state.data = {
      folder: tilepathData.folder,
      persistent: tilepathData.persistent,
      syncing: tilepathData.pending > 0 || !tilepathData.ready,
      syncs: tilepathData.syncs,
      failures: tilepathData.failures,
      recovered: tilepathData.recovered,
    };
    return state;
  },
  clear: function() { Module['_tilepath_probe_clear'](); },
  setPref: function(key, value) {
    return Module['ccall']('tilepath_probe_set_pref', 'number', ['string', 'number'], [key, value]) == 1;
  },
  getPref: function(key) {
    if (!Module['ccall']('tilepath_probe_has_pref', 'number', ['string'], [key])) return null;
    return Module['ccall']('tilepath_probe_get_pref', 'number', ['string'], [key]);
  },
};
