#include "mtest/ps2/screens.h"
#include "mtest/shell.h"
#include "mtest/tests/tests.h"

namespace mtest {

namespace {

// Routines by test number; 13, 14 and 19 are the measurements and the PS/2 screen.
constexpr TestRoutine kRoutines[] = {
    test_reset,
    test_enable_cursor,
    test_disable_cursor,
    test_read_buttons,
    test_set_position,
    [](TestProgram& p) { test_button_counts(p, false); },
    [](TestProgram& p) { test_button_counts(p, true); },
    [](TestProgram& p) { test_range(p, Axis::x); },
    [](TestProgram& p) { test_range(p, Axis::y); },
    test_text_cursor,
    test_text_cursor,
    test_motion,
    test_resolution,
    nullptr,
    nullptr,
    test_ratio,
    test_conditional_off,
};

}  // namespace

TestRoutine test_routine(int test) {
  if (TestRoutine routine = ps2_routine(test)) return routine;
  if (test < 0 || test >= int(std::size(kRoutines))) return nullptr;
  return kRoutines[test];
}

void show_message_of_test(TestProgram& program, int n) {
  if (n >= 4 && n <= 8)
    show_cursor_message(program, n);
  else
    show_range_message(program, n);
}

}  // namespace mtest
