#include "common/dialogs.h"

#include <chrono>
#include <cstdio>

#include "common/codepage.h"

namespace varno {
namespace {

UserInterface* g_ui = nullptr;
bool g_waitShown = false;
WaitState g_wait;
// The percentage the caption shows after a step; -1 when the caption shows
// something else. Spares formatting the caption on every step of a long phase.
int g_captionPercent = -1;
int g_stepIntervalMs = 40;
std::chrono::steady_clock::time_point g_lastEvents{};

bool Throttled() {
  const auto now = std::chrono::steady_clock::now();
  if (now - g_lastEvents < std::chrono::milliseconds(g_stepIntervalMs)) return true;
  g_lastEvents = now;
  return false;
}

bool Show(MessageKind kind, const std::string& text, const std::string& caption, const char* defaultCaption) {
  if (!g_ui) return false;
  return g_ui->Message(kind, text, caption.empty() ? W(defaultCaption) : caption);
}

}  // namespace

void SetUserInterface(UserInterface* ui) { g_ui = ui; }
UserInterface* CurrentUserInterface() { return g_ui; }

void ShowInfo(const std::string& text, const std::string& caption) {
  Show(MessageKind::Info, text, caption, "Információ");
}
void ShowError(const std::string& text, const std::string& caption) {
  Show(MessageKind::Error, text, caption, "Hiba");
}
void ShowWarning(const std::string& text, const std::string& caption) {
  Show(MessageKind::Warning, text, caption, "Figyelmeztetés");
}
bool AskConfirm(const std::string& text, const std::string& caption) {
  return Show(MessageKind::Confirm, text, caption, "Jóváhagyás");
}

void WaitShow(const std::string& message, const std::string& caption, int steps, bool reset) {
  const bool wasShown = g_waitShown;
  if (!wasShown) {
    g_wait = WaitState{};
    g_wait.caption = "Dolgozom";
    // A new window's bar starts at 0 of 100, like any fresh progress bar: a step
    // in message mode before any progress phase then counts against 100.
    g_wait.maximum = 100;
    g_captionPercent = -1;
    if (g_ui) g_ui->WaitOpen();
  }
  if (!caption.empty()) {
    g_wait.caption = caption;
    g_captionPercent = -1;
  }
  g_wait.message = message;
  if (steps != 0) {
    if (reset) g_wait.position = 0;
    g_wait.maximum = steps;
    if (g_wait.position > g_wait.maximum) g_wait.position = g_wait.maximum;
    if (g_wait.position < 0) g_wait.position = 0;
    g_wait.progressMode = true;
  } else {
    g_wait.progressMode = false;
  }
  if (g_ui) g_ui->WaitUpdate(g_wait);  // shows it the first time and repaints at once
  g_waitShown = true;
}

void WaitStep() {
  if (!g_waitShown) return;
  if (g_wait.position < g_wait.maximum) ++g_wait.position;
  const int percent = g_wait.maximum > 0 ? static_cast<int>(static_cast<long long>(g_wait.position) * 100 / g_wait.maximum) : 0;
  // The caption text changes at most a hundred times per phase; the bar moves every
  // step but is only redrawn together with the event pass.
  bool captionChanged = false;
  if (percent != g_captionPercent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Feldolgozva: %d%%", percent);
    captionChanged = g_wait.caption != buf;
    if (captionChanged) g_wait.caption = buf;
    g_captionPercent = percent;
  }
  const bool eventsDue = !Throttled();
  if (g_ui && (captionChanged || eventsDue)) g_ui->WaitUpdate(g_wait);
  if (g_ui && eventsDue) g_ui->ProcessEvents();
}

void WaitClose() {
  if (g_waitShown && g_ui) g_ui->WaitDestroy();
  g_waitShown = false;
}

bool WaitShown() { return g_waitShown; }
const WaitState& CurrentWaitState() { return g_wait; }

void SetWaitStepInterval(int milliseconds) { g_stepIntervalMs = milliseconds; }

void ProcessPendingEvents() {
  if (g_ui && !Throttled()) g_ui->ProcessEvents();
}

}  // namespace varno
