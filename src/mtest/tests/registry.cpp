#include "mtest/shell.h"

namespace mtest {

TestRoutine test_routine(int /*test*/) {
  return nullptr;
}

void show_message_of_test(TestProgram& /*program*/, int /*n*/) {}

}  // namespace mtest
