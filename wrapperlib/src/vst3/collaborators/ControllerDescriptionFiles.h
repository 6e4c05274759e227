#pragma once

#include <string>

namespace Velkaro::WrapperLib
{

// Where an instrument's description files lie, found from a module or base
// name (the part before its extension) through the resource search: the
// contents file (base + ".xml"), its actions file (base + "_actions.xml",
// which an instrument may lack), the hardware controllers file beside the
// contents ("controllers/controllers.prefmidi.xml", else
// "controllers/controllers-common.prefmidi.xml"; empty without either) and
// the GUI file (base + "_gui.xml"). A contents or GUI file not found is
// logged, and its path keeps what it held. Message thread.
class ControllerDescriptionFiles
{
public:
    void Locate(const std::string& name);

    // The shipped contents file; its folder is the instrument's resources.
    const std::string& GetParamXML() const { return mParamXML; }
    // The contents file to read: the user's copy of the shipped one (where a
    // developer's edits go, the bundle being never written) when it reads as
    // a contents file of the shipped file's version, else the shipped one.
    const std::string& GetContentsXMLToRead() const { return mContentsXMLToRead; }
    const std::string& GetActionsXML() const { return mActionsXML; }
    const std::string& GetGUIXML() const { return mGUIXML; }
    const std::string& GetControllersMidiXML() const { return mControllersMidiXML; }

private:
    std::string mParamXML;
    std::string mContentsXMLToRead;
    std::string mActionsXML;
    std::string mControllersMidiXML;
    std::string mGUIXML;
};

} // namespace Velkaro::WrapperLib
