#pragma once

namespace Velkaro::WrapperLib
{

class BaseController;

// The GUI toolkit's parts the plug-in objects of a process share: the look
// and feel its own components (menus, scroll bars, alert windows) draw with,
// and the images. Host's initialising thread.
namespace GuiToolkitShare
{

// Before an object is initialised: the first live object of the process
// makes the look and feel the toolkit's default, when there is a display to
// connect to.
void Join();
// After an object's terminate: takes it off the live objects; the last one
// hands the process's share back, the look and feel ceasing to be the
// default as it goes.
void Leave(BaseController* object);

} // namespace GuiToolkitShare
} // namespace Velkaro::WrapperLib
