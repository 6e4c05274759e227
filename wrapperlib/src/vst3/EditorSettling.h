#pragma once

#include <string>

namespace Velkaro::WrapperLib
{

class IEditorSettlingHost;

// What still keeps the plug-in object's editor from its settled picture, in
// words, each part ended by "; ": a preset loading or a state restoring,
// updates posted to the message thread not yet handled, an edit of the
// history still open or being applied, a sample memory of the editor not
// yet holding the sample its parameter names, the OpenGL layer (the sample and
// waveform views) not made yet or without its first frame. Empty when the
// editor is settled or none is open ("no editor open" then). A picture of
// the editor, or a test that looks at it, waits for empty. Message thread
// (or its lock) only.
std::string DescribeUnsettledEditor(IEditorSettlingHost& controller);

} // namespace Velkaro::WrapperLib
