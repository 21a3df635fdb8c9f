#include "common/dialogs.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/recording_ui.h"

using namespace varno;

TEST(Dialogs, DefaultCaptionsAndConfirmDefaultsToNo) {
  RecordingUserInterface ui;
  ShowInfo("i");
  ShowError("e");
  ShowWarning("w");
  EXPECT_FALSE(AskConfirm("q"));  // nothing scripted: Enter on the default button
  ui.confirmAnswers = {true};
  EXPECT_TRUE(AskConfirm("q", "Sajat"));
  ASSERT_EQ(ui.messages.size(), 5u);
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[0].caption), "Információ");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[1].caption), "Hiba");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[2].caption), "Figyelmeztetés");
  EXPECT_EQ(Cp1250ToUtf8(ui.messages[3].caption), "Jóváhagyás");
  EXPECT_EQ(ui.messages[4].caption, "Sajat");
  EXPECT_EQ(ui.messages[3].kind, MessageKind::Confirm);
}

TEST(WaitWindow, StepBeforeShowAndAfterCloseDoesNothing) {
  RecordingUserInterface ui;
  WaitStep();
  EXPECT_FALSE(WaitShown());
  EXPECT_TRUE(ui.wait.empty());
  WaitShow("x", "", 3, true);
  WaitClose();
  const size_t n = ui.wait.size();
  WaitStep();
  EXPECT_EQ(ui.wait.size(), n);
  WaitClose();  // second close is harmless
  EXPECT_FALSE(WaitShown());
}

TEST(WaitWindow, PercentCaptionsAndModes) {
  RecordingUserInterface ui;
  WaitShow("msg", "", 0, true);
  EXPECT_EQ(CurrentWaitState().caption, "Dolgozom");
  EXPECT_EQ(CurrentWaitState().Height(), 100);
  WaitShow("msg", "", 3, true);
  EXPECT_EQ(CurrentWaitState().Height(), 130);
  const char* expected[] = {"Feldolgozva: 33%", "Feldolgozva: 66%", "Feldolgozva: 100%", "Feldolgozva: 100%"};
  for (const char* e : expected) {
    WaitStep();
    EXPECT_EQ(CurrentWaitState().caption, e);
  }
  // Message mode keeps the last percentage caption and the bar.
  WaitShow("next", "", 0, true);
  EXPECT_EQ(CurrentWaitState().caption, "Feldolgozva: 100%");
  EXPECT_FALSE(CurrentWaitState().progressMode);
  EXPECT_EQ(CurrentWaitState().position, 3);
  WaitClose();
  // Only one window was ever opened.
  int opens = 0;
  for (const auto& w : ui.wait) opens += w.event == RecordingUserInterface::WaitEvent::Open;
  EXPECT_EQ(opens, 1);
}

TEST(WaitWindow, ResetFalseAccumulatesProgress) {
  RecordingUserInterface ui;
  WaitShow("a", "", 100, true);
  for (int i = 0; i < 50; ++i) WaitStep();
  WaitShow("b", "", 200, false);
  EXPECT_EQ(CurrentWaitState().position, 50);
  WaitStep();
  EXPECT_EQ(CurrentWaitState().position, 51);
  EXPECT_EQ(CurrentWaitState().caption, "Feldolgozva: 25%");
  WaitShow("c", "Sajat", 200, true);
  EXPECT_EQ(CurrentWaitState().position, 0);
  EXPECT_EQ(CurrentWaitState().caption, "Sajat");
  WaitClose();
}

TEST(WaitWindow, StepInMessageModeOfANewWindowCountsAgainstHundred) {
  RecordingUserInterface ui;
  WaitShow("msg", "", 0, true);
  WaitStep();
  EXPECT_EQ(CurrentWaitState().caption, "Feldolgozva: 1%");
  EXPECT_FALSE(CurrentWaitState().progressMode);
  WaitClose();
}

TEST(GeneralErrorHandling, ClosesTheWaitWindowAndShowsTheText) {
  RecordingUserInterface ui;
  EXPECT_TRUE(RunGuarded([] { WaitShow("x", "", 0, true); }));
  EXPECT_TRUE(WaitShown());
  EXPECT_TRUE(ui.messages.empty());

  EXPECT_FALSE(RunGuarded([] { throw ConvertError(W("'ő' is not a valid integer value")); }));
  EXPECT_FALSE(WaitShown());
  EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
  EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("Fájl: nincs"); }));  // UTF-8 text of a library
  EXPECT_FALSE(RunGuarded([] { throw 42; }));
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(ui.TextsUtf8()[0], "'ő' is not a valid integer value");
  EXPECT_EQ(ui.TextsUtf8()[1], "Fájl: nincs");
  EXPECT_EQ(ui.TextsUtf8()[2], "Ismeretlen hiba történt.");
}
