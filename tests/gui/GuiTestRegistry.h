// Every test class of the desktop windows registers itself here, so that one
// program runs them all and can name each of their functions to CTest.
#pragma once

#include <QObject>
#include <memory>

namespace morvane::gui_testing {

struct GuiTestClass {
    const char* name;
    const QMetaObject* meta;
    std::unique_ptr<QObject> (*make)();
};

int RegisterGuiTests(const GuiTestClass& testClass);

}  // namespace morvane::gui_testing

// Placed once after a test class, in its source file.
#define MORVANE_GUI_TESTS(Class)                                                                   \
    [[maybe_unused]] static const int registered##Class = ::morvane::gui_testing::RegisterGuiTests( \
        {#Class, &Class::staticMetaObject, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); }});
