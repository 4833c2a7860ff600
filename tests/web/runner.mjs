// The browser test's runner: named checks, run one at a time in the order
// they were added, each reporting on its own ("ok    NAME", or "FAIL  NAME"
// with its problems on the lines below), and "N passed, N failed" as the
// last line (./test reads it).
//
// A check's body returns its problems (an empty list: passed) or throws. A
// check that fails stops only the checks that name it in `needs`: they fail
// at once, saying which one they needed. Every other check runs, whatever
// failed before it. A body that takes longer than the time limit of a check
// fails, and the next check runs; a run that takes longer than the time
// limit of the whole run fails its remaining checks and ends.
//
// A fixture is what checks share, such as a page in which the game plays on
// from one check to the next: made when the first check that uses it
// starts, closed once the last check that uses it is over. A body gets the
// values of the fixtures in its `uses`, in that order. A fixture that
// cannot be made fails each check that uses it, with the reason.

// What a thrown error says, on one line.
export const describeError = (error) =>
  String(error && error.stack ? error.stack.split('\n').slice(0, 3).join(' | ') : error);

// A fixture: `make()` gives its value (or a promise of it), `close(value)`
// ends it. get() makes it once and gives the same value (or failure) to
// every caller until it is closed.
export function fixture(make, close = async () => {}) {
  let made = null;
  return {
    get: () => (made ??= Promise.resolve().then(make)),
    async close() {
      if (!made) return;
      const making = made;
      made = null;
      let value;
      try {
        value = await making;
      } catch {
        return; // never made: nothing to close
      }
      await Promise.resolve()
        .then(() => close(value))
        .catch(() => {});
    },
  };
}

export class Runner {
  constructor({ checkTimeoutMs, runTimeoutMs }) {
    this.checkTimeoutMs = checkTimeoutMs;
    this.runTimeoutMs = runTimeoutMs;
    this.checks = [];
    this.passed = 0;
    this.failed = 0;
  }

  // Adds a check: check(name, body) or check(name, {needs, uses}, body).
  // Returns it, for other checks' `needs`.
  check(name, options, body) {
    if (typeof options === 'function') [options, body] = [{}, options];
    const entry = { name, needs: options.needs ?? [], uses: options.uses ?? [], body, passed: false };
    this.checks.push(entry);
    return entry;
  }

  report(name, problems) {
    if (problems.length === 0) {
      this.passed++;
      console.log(`ok    ${name}`);
    } else {
      this.failed++;
      console.log(`FAIL  ${name}`);
      for (const problem of problems) console.log(`        ${problem}`);
    }
  }

  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed === 0 ? 0 : 1);
  }

  async runOne(entry) {
    const unmet = entry.needs.filter((needed) => !needed.passed);
    if (unmet.length) return unmet.map((needed) => `not run: it needs "${needed.name}", which failed`);
    const late = Symbol('late');
    let timer;
    const limit = new Promise((resolve) => {
      timer = setTimeout(() => resolve(late), this.checkTimeoutMs);
    });
    const tooLong = [`the check did not finish within ${this.checkTimeoutMs / 1000} s`];
    try {
      const values = await Promise.race([Promise.all(entry.uses.map((used) => used.get())), limit]);
      if (values === late) return tooLong;
      const problems = await Promise.race([entry.body(...values), limit]);
      if (problems === late) return tooLong;
      if (!Array.isArray(problems)) return [`the check gave ${JSON.stringify(problems)}, not a list of problems`];
      return [...problems];
    } catch (error) {
      return [describeError(error)];
    } finally {
      clearTimeout(timer);
    }
  }

  // Runs every check, prints the summary and ends the process: exit code 0
  // when every check passed.
  async run() {
    let current = 0;
    // A promise nobody waited for that fails counts against the check that
    // runs.
    const strays = [];
    process.on('unhandledRejection', (error) => strays.push(error));
    const watchdog = setTimeout(() => {
      for (const [i, entry] of this.checks.entries()) {
        if (i === current) this.report(entry.name, [`the browser test did not finish within ${this.runTimeoutMs / 1000} s`]);
        else if (i > current) this.report(entry.name, ['not run: the whole run ran out of time']);
      }
      this.finish();
    }, this.runTimeoutMs);
    try {
      for (; current < this.checks.length; current++) {
        const entry = this.checks[current];
        const problems = await this.runOne(entry);
        problems.push(...strays.splice(0).map((error) => `a promise failed unawaited: ${describeError(error)}`));
        entry.passed = problems.length === 0;
        this.report(entry.name, problems);
        // The fixtures no later check uses.
        const later = this.checks.slice(current + 1);
        for (const used of entry.uses) {
          if (!later.some((other) => other.uses.includes(used))) await used.close();
        }
      }
    } catch (error) {
      this.report('the browser test ran', [describeError(error)]);
    }
    clearTimeout(watchdog);
    this.finish();
  }
}
