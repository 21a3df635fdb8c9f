// The dialogs and the wait window protocol as Feedback drives them, the cancel
// request, and the general error handling.
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <system_error>
#include <type_traits>

#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"

using namespace varno;
using namespace std::chrono_literals;

namespace {

// A recording interface and a feedback on it that passes every step through
// the event pass.
struct Recording {
  // The interface is declared before the feedback that is built on it: members are constructed in
  // declaration order and destroyed in reverse, so the reference passed to fb never outlives its
  // target.
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
};

}  // namespace

TEST(Dialogs, DefaultCaptionsAndConfirmDefaultsToNo) {
  Recording r;
  auto& ui = r.ui;
  auto& fb = r.fb;
  fb.ShowInfo("i");
  fb.ShowError("e");
  fb.ShowWarning("w");
  EXPECT_FALSE(fb.AskConfirm("q"));  // nothing scripted: Enter on the default button
  // Answers are scripted ahead of the question; this one is used by the next AskConfirm.
  ui.confirmAnswers = {true};
  EXPECT_TRUE(fb.AskConfirm("q", "Sajat"));
  // Three notices and two questions make five. The assertion stops the test here on a mismatch,
  // before the indexing below could run past the end.
  ASSERT_EQ(ui.messages.size(), 5u);
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[0].caption), "Információ");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[1].caption), "Hiba");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[2].caption), "Figyelmeztetés");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[3].caption), "Jóváhagyás");
  EXPECT_EQ(ui.messages[4].caption, "Sajat");
  EXPECT_EQ(ui.messages[3].kind, MessageKind::Confirm);
}

TEST(WaitWindow, StepBeforeShowAndAfterCloseDoesNothing) {
  Recording r;
  auto& ui = r.ui;
  auto& fb = r.fb;
  fb.WaitStep();
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_TRUE(ui.wait.empty());
  fb.WaitShow("x", "", 3, true);
  fb.WaitClose();
  // The recorded events are counted after the close, so that a step which still reached the
  // interface would show up as a larger count.
  const size_t n = ui.wait.size();
  fb.WaitStep();
  EXPECT_EQ(ui.wait.size(), n);
  fb.WaitClose();  // second close is harmless
  EXPECT_FALSE(fb.WaitShown());
}

TEST(WaitWindow, PercentCaptionsAndModes) {
  Recording r;
  auto& ui = r.ui;
  auto& fb = r.fb;
  fb.WaitShow("msg", "", 0, true);
  // An empty caption on a fresh window falls back to the default text.
  EXPECT_EQ(fb.CurrentWaitState().caption, "Dolgozom");
  // With a maximum of 0 the window has no progress bar and is 100 high; a maximum above 0 makes
  // room for the bar, 130.
  EXPECT_EQ(fb.CurrentWaitState().Height(), 100);
  fb.WaitShow("msg", "", 3, true);
  EXPECT_EQ(fb.CurrentWaitState().Height(), 130);
  // Percentages are cut, not rounded: 2 of 3 is 66.67 and shows 66. The fourth step goes past the
  // maximum of 3 and stays at 100%.
  const char* expected[] = {"Feldolgozva: 33%", "Feldolgozva: 66%", "Feldolgozva: 100%", "Feldolgozva: 100%"};
  for (const char* e : expected) {
    fb.WaitStep();
    EXPECT_EQ(fb.CurrentWaitState().caption, e);
  }
  // Message mode keeps the last percentage caption and the bar.
  fb.WaitShow("next", "", 0, true);
  EXPECT_EQ(fb.CurrentWaitState().caption, "Feldolgozva: 100%");
  EXPECT_FALSE(fb.CurrentWaitState().progressMode);
  // Four steps were made, yet the position is 3: it stops at the maximum.
  EXPECT_EQ(fb.CurrentWaitState().position, 3);
  fb.WaitClose();
  // Only one window was ever opened.
  int opens = 0;
  for (const auto& w : ui.wait) opens += w.event == RecordingUserInterface::WaitEvent::Open;
  EXPECT_EQ(opens, 1);
}

TEST(WaitWindow, ResetFalseAccumulatesProgress) {
  Recording r;
  auto& fb = r.fb;
  fb.WaitShow("a", "", 100, true);
  for (int i = 0; i < 50; ++i) fb.WaitStep();
  // Without a reset the position of 50 carries over and only the maximum changes, so the next step
  // is 51 of 200, which is 25.5 and shows 25%.
  fb.WaitShow("b", "", 200, false);
  EXPECT_EQ(fb.CurrentWaitState().position, 50);
  fb.WaitStep();
  EXPECT_EQ(fb.CurrentWaitState().position, 51);
  EXPECT_EQ(fb.CurrentWaitState().caption, "Feldolgozva: 25%");
  fb.WaitShow("c", "Sajat", 200, true);
  EXPECT_EQ(fb.CurrentWaitState().position, 0);
  EXPECT_EQ(fb.CurrentWaitState().caption, "Sajat");
  fb.WaitClose();
}

TEST(WaitWindow, StepInMessageModeOfANewWindowCountsAgainstHundred) {
  Recording r;
  auto& fb = r.fb;
  fb.WaitShow("msg", "", 0, true);
  fb.WaitStep();
  // No maximum was given, so the step is measured against 100: 1 of 100 is 1%, although the window
  // remains in message mode.
  EXPECT_EQ(fb.CurrentWaitState().caption, "Feldolgozva: 1%");
  EXPECT_FALSE(fb.CurrentWaitState().progressMode);
  fb.WaitClose();
}

TEST(GeneralErrorHandling, ClosesTheWaitWindowAndShowsTheText) {
  Recording r;
  auto& ui = r.ui;
  auto& fb = r.fb;
  // A body that ends normally gives true and its wait window is left open; the failing call below
  // is what closes it.
  EXPECT_TRUE(RunGuarded(fb, [&fb] { fb.WaitShow("x", "", 0, true); }));
  EXPECT_TRUE(fb.WaitShown());
  EXPECT_TRUE(ui.messages.empty());

  EXPECT_FALSE(RunGuarded(fb, [] { throw ConvertError(W("'ő' is not a valid integer value")); }));
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
  EXPECT_FALSE(RunGuarded(fb, [] { throw std::runtime_error("Fájl: nincs"); }));  // UTF-8 text of a library
  // A thrown value that is no exception object carries no text, so the general message is shown
  // for it.
  EXPECT_FALSE(RunGuarded(fb, [] { throw 42; }));
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(ui.TextsUtf8()[0], "'ő' is not a valid integer value");
  EXPECT_EQ(ui.TextsUtf8()[1], "Fájl: nincs");
  EXPECT_EQ(ui.TextsUtf8()[2], "Ismeretlen hiba történt.");
}

// Running out of memory or of threads is said in Hungarian, not in the
// library's English; another system error keeps its own text.
TEST(GeneralErrorHandling, OutOfMemoryAndNoThreadInHungarian) {
  const std::string outOfMemory = Cp1250ToUtf8(OutOfMemoryText());
  EXPECT_EQ(outOfMemory, "Nincs elég memória a művelethez.");
  EXPECT_EQ(Cp1250ToUtf8(ExceptionText(std::bad_alloc())), outOfMemory);
  EXPECT_EQ(Cp1250ToUtf8(ExceptionText(std::bad_array_new_length())), outOfMemory);
  EXPECT_EQ(
      Cp1250ToUtf8(ExceptionText(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)))),
      outOfMemory);
  EXPECT_EQ(Cp1250ToUtf8(ExceptionText(std::system_error(std::make_error_code(std::errc::not_enough_memory)))),
            outOfMemory);
  const std::system_error other(std::make_error_code(std::errc::invalid_argument), "x");
  EXPECT_EQ(ExceptionText(other), other.what());
}

TEST(Cancel, AskedAtTheEventPassesOfTheSteps) {
  Recording r;
  // The first two checks pass and the third reports the cancel.
  r.ui.cancelAfterChecks = 2;
  r.fb.WaitShow("x", "", 10, true);
  r.fb.WaitStep();
  r.fb.WaitStep();
  EXPECT_THROW(r.fb.WaitStep(), Cancelled);
  // Three steps made three checks, so WaitShow itself asked nothing.
  EXPECT_EQ(r.ui.cancelChecks, 3);
  // The cancel persists after the first throw: later checks throw again.
  EXPECT_THROW(r.fb.ProcessPendingEvents(), Cancelled);
  EXPECT_THROW(r.fb.CheckCancel(), Cancelled);
  r.fb.LetEventsThrough();  // waits that cannot be given up never throw
  // A step of a closed window asks nothing.
  r.fb.WaitClose();
  const int checks = r.ui.cancelChecks;
  r.fb.WaitStep();
  EXPECT_EQ(r.ui.cancelChecks, checks);
}

TEST(Cancel, ThrottledWithTheEvents) {
  // The clock stands still unless the test moves it: the first pass is due at
  // once, whatever the clock reads, and the next one only a whole interval later.
  RecordingUserInterface ui;
  auto now = std::chrono::steady_clock::time_point{};
  Feedback fb(ui, 40ms, [&] { return now; });
  fb.WaitShow("x", "", 1000, true);
  for (int i = 0; i < 500; ++i) fb.WaitStep();
  for (int i = 0; i < 500; ++i) fb.ProcessPendingEvents();
  EXPECT_EQ(ui.eventPasses, 1);
  EXPECT_EQ(ui.cancelChecks, 1);
  now += 39ms;
  fb.WaitStep();
  fb.LetEventsThrough();
  EXPECT_EQ(ui.eventPasses, 1);
  now += 1ms;
  for (int i = 0; i < 499; ++i) fb.WaitStep();
  EXPECT_EQ(ui.eventPasses, 2);
  EXPECT_EQ(ui.cancelChecks, 2);
  // The bar and caption still followed every step.
  EXPECT_EQ(fb.CurrentWaitState().caption, "Feldolgozva: 100%");
  // A clock far from its epoch (a machine up for a year) changes nothing.
  RecordingUserInterface ui2;
  Feedback late(ui2, 40ms, [] { return std::chrono::steady_clock::time_point{} + std::chrono::hours(24 * 365); });
  late.ProcessPendingEvents();
  late.ProcessPendingEvents();
  EXPECT_EQ(ui2.eventPasses, 1);
}

TEST(Cancel, RequestedOnTheFeedbackItselfUntilCleared) {
  Recording r;
  EXPECT_FALSE(r.fb.CancelRequested());
  // The request merely sets a state; the exception comes from the next check, on the caller's own
  // path.
  r.fb.RequestCancel();
  EXPECT_TRUE(r.fb.CancelRequested());
  EXPECT_THROW(r.fb.CheckCancel(), Cancelled);
  r.fb.ClearCancel();
  EXPECT_NO_THROW(r.fb.CheckCancel());
}

TEST(Cancel, GeneralErrorHandlingPassesItOnWithoutAMessage) {
  // Not an error of the core: the steps that catch varno::Error let it through.
  static_assert(!std::is_base_of_v<Error, Cancelled>);
  Recording r;
  // Unlike the other exceptions, which turn into a message and false, Cancelled leaves RunGuarded
  // again, after the wait window has been closed.
  EXPECT_THROW(RunGuarded(r.fb,
                          [&] {
                            r.fb.WaitShow("x", "", 0, true);
                            throw Cancelled();
                          }),
               Cancelled);
  EXPECT_FALSE(r.fb.WaitShown());
  EXPECT_EQ(r.ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
  EXPECT_TRUE(r.ui.messages.empty());
}
