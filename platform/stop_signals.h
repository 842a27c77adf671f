// The signals that would end the program part-way (hang-up, interrupt,
// quit, terminate, the user signals, the alarm, a SIGPIPE sent by another
// process) only raise a flag, so the program can stop where it is, remove
// what it had begun to write and say so. A SIGPIPE caused by this
// process's own write to a closed pipe or socket is not a request to stop:
// that write fails with EPIPE and the program carries on or reports it.
// Likewise SIGXFSZ is ignored, so that a write past the file size limit
// fails with EFBIG like a write to a full disk.
//
// Handlers are installed without SA_RESTART, so a blocking call that such
// a signal interrupts returns EINTR: loops that retry on EINTR must look
// at stopRequested() first.
#pragma once

#include <csignal>
#include <string>

// Installs the handlers (once per process; repeating is harmless).
void catchStopSignals();
// True once one of the signals has arrived.
bool stopRequested();
// The first signal that asked to stop, 0 while none has.
int stopSignal();
// The flag itself, for code that polls a volatile flag.
const volatile std::sig_atomic_t& stopFlag();
// "SIGTERM" and so on for a signal number.
std::string signalName(int signal);
