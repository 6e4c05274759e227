#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <memory>
#include <vector>

namespace Velkaro::Vst3 {

// One parameter's points within a block, kept in sample-offset order; a
// point at an offset already present replaces it.
class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
	struct Point
	{
		Steinberg::int32 offset;
		Steinberg::Vst::ParamValue value;
	};

	// The points live in room the owner keeps: point k at points[k * stride],
	// at least one of them.
	ParamValueQueue (Point* points, int stride, int capacity);

	void reset (Steinberg::Vst::ParamID id) noexcept;

	Steinberg::Vst::ParamID PLUGIN_API getParameterId () override { return mId; }
	Steinberg::int32 PLUGIN_API getPointCount () override { return mCount; }
	Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
	                                        Steinberg::Vst::ParamValue& value) override;
	// kResultFalse when full.
	Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
	                                        Steinberg::int32& index) override;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	Point& at (Steinberg::int32 index) noexcept { return mPoints[static_cast<size_t> (index) * mStride]; }

	Point* mPoints;
	size_t mStride;
	Steinberg::int32 mCapacity;
	Steinberg::int32 mCount {0};
	Steinberg::Vst::ParamID mId {0};
};

// A fixed-capacity IParameterChanges for host-side adapters: at most
// maxParameters queues of maxPoints points each, all reserved up front so
// that filling it on the audio thread never allocates. The points of all
// queues are one block, left unwritten until used and laid out by point
// (every queue's first point, then every queue's second ...): a list sized
// for every parameter of a large plug-in keeps resident only the pages its
// blocks have filled, and a block with one point for each parameter fills
// the first row alone.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
	ParameterChanges (int maxParameters, int maxPoints);

	void clear () noexcept { mCount = 0; }

	Steinberg::int32 PLUGIN_API getParameterCount () override { return mCount; }
	Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
	// Returns the existing queue of id, or a fresh one; null when full.
	Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
	                                                                Steinberg::int32& index) override;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	std::unique_ptr<ParamValueQueue::Point[]> mPoints;
	std::vector<ParamValueQueue> mQueues;
	Steinberg::int32 mCount {0};
};

} // namespace Velkaro::Vst3
