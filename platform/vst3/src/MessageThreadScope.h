#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace Velkaro::Vst3 {

// Keeps the GUI toolkit initialised and its messages dispatched while any
// plug-in object or editor view of this module exists.
//
// Linux has no process-wide event loop, so the toolkit's file descriptors (the
// X11 connection, the message queue) must be watched by someone. Until a host
// offers its run loop (IRunLoop, from a plug-frame or the host context), a
// private message thread polls them. Once a host run loop is attached, the
// private thread stops, the thread that attached becomes the toolkit's message
// thread, every toolkit fd and a fallback timer are registered with the host
// loop, and queued work is dispatched from there. When the last host loop goes
// away, the private thread takes over again.
//
// Construct, attach and detach on the host's UI thread.
class MessageThreadScope
{
public:
	MessageThreadScope ();
	~MessageThreadScope ();

	MessageThreadScope (const MessageThreadScope&) = delete;
	MessageThreadScope& operator= (const MessageThreadScope&) = delete;

	// What a scope attaches a loop for. While an editor is attached the
	// fallback timer turns every 20 ms; with none, every 250 ms, which only
	// backs up the fds the host watches and keeps the loop counted as
	// running (isLoopRunning).
	enum class LoopUse
	{
		kObject,
		kEditor,
	};

	// One run loop per scope; attaching another first detaches the previous.
	// A null loop is ignored. The scope holds a reference while attached.
	void attachRunLoop (Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop, LoopUse use = LoopUse::kObject);
	void detachRunLoop ();
	Steinberg::Linux::IRunLoop* getAttachedRunLoop () const { return mRunLoop.get (); }

	// Runs fn on the toolkit's message thread, or under the toolkit's message
	// lock when called from another thread. Exceptions are caught and logged:
	// they never reach the toolkit or the host. Returns false when fn threw.
	static bool runWithMessageLock (const std::function<void ()>& fn);

	// The module is being left (the last ModuleExit, the VST2 entry's last
	// close): stops and joins the private message thread even when objects
	// are still open, so the process's exit never waits for it. An object
	// used afterwards gets a new thread.
	static void shutdownForModuleExit ();

	// Whether a message loop turns: the private thread runs, or a host loop
	// is attached and has turned within the last second. A host that offers
	// its run loop and never pumps it (or has stopped pumping) runs none.
	static bool isLoopRunning ();

	// Held by a thread that does the message thread's work while no message
	// loop runs: runWithMessageLock runs its function at once there, and the
	// host loop's turns wait until it is let go (they never run beside it).
	// It is taken only when no turn runs (holds() tells); it never waits.
	class LoopStandIn
	{
	public:
		LoopStandIn ();
		~LoopStandIn ();
		LoopStandIn (const LoopStandIn&) = delete;
		LoopStandIn& operator= (const LoopStandIn&) = delete;
		bool holds () const { return mHolds; }

	private:
		bool mHolds {false};
	};
	// Whether the calling thread holds a LoopStandIn.
	static bool isStandingIn ();

	// Held by the message thread through a host's call made between the
	// loop's turns (a host that offers its run loop and does not pump it
	// calls on the thread the loop belongs to): it waits for a stand-in's
	// work in progress to end and keeps another from starting, as a turn
	// does, so the call never runs beside it. On any other thread, or inside
	// a turn or a stand-in, it holds nothing.
	class BetweenTurns
	{
	public:
		BetweenTurns ();
		~BetweenTurns ();
		BetweenTurns (const BetweenTurns&) = delete;
		BetweenTurns& operator= (const BetweenTurns&) = delete;

	private:
		bool mHolds {false};
	};

	// Introspection for tests and diagnostics.
	static bool isPrivateThreadRunning ();
	static bool isHostDriven ();
	static int getUserCount ();

	// The run loop a host offers through an object (plug-frame or host
	// context); null when none is offered.
	static Steinberg::IPtr<Steinberg::Linux::IRunLoop> findRunLoop (Steinberg::FUnknown* object);

private:
	Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
	LoopUse mUse {LoopUse::kObject};
};

} // namespace Velkaro::Vst3
