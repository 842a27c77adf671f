#include "platform/stop_signals.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gStopSignal = 0;

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

void onSignal(int signal, siginfo_t* info, void*) {
  // The kernel sends SIGPIPE for a write to a broken pipe as if this
  // process had sent it; only another process's SIGPIPE asks to stop.
  if (signal == SIGPIPE && info && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
  if (!gStop) gStopSignal = signal;
  gStop = 1;
}

}  // namespace

void catchStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = &onSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
  // A write past the file size limit then fails with EFBIG and is
  // reported like a full disk, instead of killing the program part-way.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool stopRequested() { return gStop != 0; }

int stopSignal() { return gStopSignal; }

const volatile std::sig_atomic_t& stopFlag() { return gStop; }

std::string signalName(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}
