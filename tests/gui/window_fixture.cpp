/*
 * Builds a model, then the window application over it.
 */
#include "window_fixture.h"

#include "wiring/wiring.h"

namespace nivra::test {

WindowFixture::WindowFixture(bool wired) : m(std::make_unique<Model>(dir.path())) {
  if (wired) wireServices(*m);
  // The hook captures this, so it must not outlive the fixture.
  m->exitProcess = [this](int code) {
    lastExit = code;
    ++exits;
  };
  app = std::make_unique<gui::WindowApp>(*m, modal);
  app->setHost(&host);
}

}  // namespace nivra::test
