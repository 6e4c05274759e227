#include "zam/src/controller/ZamController.h"

#include "basictools/Log.h"

namespace Velkaro::Zam {

Steinberg::FUnknown* ZamController::create ()
{
	try
	{
		return static_cast<Steinberg::Vst::IAudioProcessor*> (new ZamController ());
	}
	catch (...)
	{
		CSingleton<CLog>::GetInstance ()->Log ("internal", CLog::Error, "could not create instance of controller\n");
	}
	return nullptr;
}

ZamController::ZamController () = default;

ZamController::~ZamController () = default;

} // namespace Velkaro::Zam
