#pragma once

#include <string>

namespace Velkaro::ZamBench
{

// A host's top-level X window that an editor view is attached to, on an X
// connection of the benchmark's own (the toolkit's connection is private to
// the plug-in). It tells when the editor's picture has reached the window:
// the server's damage reports say that something was drawn, and a read of the
// window's pixels says whether what shows there is the editor. The window's
// own background is a colour no editor paints, so neither it nor black (what
// an editor window shows before its first frame) counts as painted.
class CEditorHostWindow
{
public:
    CEditorHostWindow();
    ~CEditorHostWindow();
    CEditorHostWindow(const CEditorHostWindow&) = delete;
    CEditorHostWindow& operator=(const CEditorHostWindow&) = delete;

    // Empty when the window is open and mapped.
    const std::string& GetError() const { return mError; }
    unsigned long GetWindow() const { return mWindow; }
    // The connection's file descriptor, for the host loop to wait on.
    int GetConnectionFd() const;

    void Resize(int width, int height);
    // Reads the damage reports waiting on the connection; true when anything
    // was drawn into the window or its children since the last call.
    bool TakeDamage();
    // True when the window shows a picture: at least nine in ten of a grid of
    // its pixels are neither black nor the window's own background.
    bool ShowsPicture();
    // The share of the grid's pixels the last read found painted.
    double GetLastPaintedShare() const { return mLastPaintedShare; }

private:
    void* mDisplay{nullptr};
    unsigned long mWindow{0};
    unsigned long mDamage{0};
    int mDamageEvent{0};
    int mWidth{0};
    int mHeight{0};
    double mLastPaintedShare{0.0};
    std::string mError;
};

} // namespace Velkaro::ZamBench
