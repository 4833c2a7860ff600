// Starts a program with the time of its exec in the environment
// (TILEPATH_EXEC_NS, CLOCK_MONOTONIC nanoseconds), for first_swap.c.
//   launch PROGRAM [ARGUMENT...]
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: launch PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char value[32];
  snprintf(value, sizeof value, "%lld", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  setenv("TILEPATH_EXEC_NS", value, 1);
  execvp(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
