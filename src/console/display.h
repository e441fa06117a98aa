#pragma once

namespace velotrak {

// What the keyboard needs of the display: bring the terminal up to date
// before every wait, and hand the terminal to a child program and back.
class Display {
 public:
  virtual ~Display() = default;
  // Sends what changed in the screen model since the last call (and a full
  // repaint after a resize); rings pending bells; shows the cursor mark.
  virtual void present() = 0;
  // Hands the terminal over: normal screen, cooked mode, cursor shown.
  virtual void suspend() = 0;
  // Takes it back: raw mode, alternate screen, full repaint on next present.
  virtual void resume() = 0;
};

// A display that shows nothing (headless runs and unit tests).
class NullDisplay : public Display {
 public:
  void present() override {}
  void suspend() override {}
  void resume() override {}
};

}  // namespace velotrak
