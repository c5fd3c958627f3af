#pragma once
// Where the program speaks to the user rather than to the next program in
// a pipe: the question of -c, its occurrence line and the progress line.
// That is the controlling terminal (/dev/tty) when it can be opened, else
// standard error; never standard output, which carries only the listing,
// the diff or the summary.

namespace term {

class UserTerminal {
 public:
  UserTerminal();
  ~UserTerminal();
  UserTerminal(const UserTerminal&) = delete;
  UserTerminal& operator=(const UserTerminal&) = delete;

  int Fd() const { return fd_; }
  // Writes all of the bytes, as far as the terminal takes them.
  void Write(const char* bytes, unsigned long size) const;

 private:
  int fd_;
  bool owned_ = false;
};

// Whether the terminal says it shows no escape sequences (TERM=dumb).
bool DumbTerminal();

}  // namespace term
