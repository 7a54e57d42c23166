#include "mtest/ps2/screens.h"
#include "mtest/shell.h"

namespace mtest {

TestRoutine test_routine(int test) {
  if (TestRoutine routine = ps2_routine(test)) return routine;
  return nullptr;
}

void show_message_of_test(TestProgram& /*program*/, int /*n*/) {}

}  // namespace mtest
