// Input through GLFW's callbacks, shared by the desktop and browser windows.
#pragma once

// The window files include GLFW with their own OpenGL declarations.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "kit/base_app.h"

namespace kit::real {

// Key, character, pointer, button and file-drop callbacks on the window;
// their events wait for dispatchInput.
void listenForInput(GLFWwindow* window);
// A new window size (screen coordinates), handed on in order with the input.
void queueResize(int width, int height);
// A pointer move that reached the window some other way than GLFW's cursor
// (a finger on the browser's page), in window units: a move, never a drag.
void queuePointer(int x, int y);
// The last place a pointer or finger moved to on the window, in window units;
// false before the first.
bool lastPointer(int& x, int& y);
// Where the pointer is, seen some other way than as a move on the window
// (the page's pointer over its own notice): known, and no event.
void notePointer(int x, int y);
// A key pressed and released at once, as by a finger on the page's own
// control: GLFW's key code.
void queueKeyTap(int key);
// Window units per unit of the cursor positions GLFW reports (the browser's
// GLFW reports canvas pixels); 1 unless set.
void setCursorScale(double x, double y);
// Hands the waiting events to the app in the order they came: presses and
// releases as the characters they typed, pointer moves as moves or drags,
// a resize after setting the view.
void dispatchInput(ofBaseApp& app);

}  // namespace kit::real
