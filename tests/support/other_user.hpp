#pragma once
// Child processes for tests whose faults must not touch the test process itself: a
// file-size limit, or a user without root's rights (root may read and write
// anything, so a refused permission shows only for another user).

#include <functional>
#include <string>

namespace kalvenor::test {

// Runs `body` in a child process and returns the text it returned, or a line that
// says how the child ended when it did not get that far.
std::string in_child(const std::function<std::string()>& body);

// Runs `body` in a child process as an ordinary user: when the tests run as root the
// child first becomes user and group 65534 with no supplementary groups; otherwise
// the tests' own user already is one and the child runs as it is. Returns what
// `body` returned, or "cannot drop privileges" when the system refuses.
std::string as_ordinary_user(const std::function<std::string()>& body);

}  // namespace kalvenor::test
