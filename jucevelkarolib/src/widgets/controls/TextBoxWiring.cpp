// What the GUI XML wires to a TextBox: the signals and slots it registers
// and its reflected attributes.
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib
{

// ---------------------------------------------------------------- signals, slots, attributes

bool TextBox::RegisterSignalImpl(const std::string& name)
{
    // The signal is created here on request and not together with the box, so its pointer stays
    // null until this name is registered, and whoever emits it must test for that first.
    if (name == "ReturnKeyPressed")
    {
        mReturnKeySignal = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>>();
        // Only a bare pointer is handed over while the box keeps ownership, so the member must
        // stay alive and unreplaced as long as the registration is in use.
        return RegisterSignal(name, DeclarativeUI::e_void_void, mReturnKeySignal.get());
    }
    if (name == "EscapeKeyPressed")
    {
        mEscapeKeySignal = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>>();
        return RegisterSignal(name, DeclarativeUI::e_void_void, mEscapeKeySignal.get());
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool TextBox::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // The template signature and the e_void_string tag describe the same call and must change
    // together. The lambda captures this, so the slot must not be called once the box is gone.
    if (name == "SetTextBoxText")
        return RegisterSlot<void(const std::string&)>(
            name, e_void_string,
            [this](const std::string& text)
            { DeclarativeUI::GuardGuiCallback("SetTextBoxText", this, [&] { SetText(text); }); });
    // The switch travels as an int: 0 turns editing off, and any other value, 1 or -1 alike, turns
    // it on.
    if (name == "SetEditable")
        return RegisterSlot<void(int)>(
            name, e_void_int,
            [this](int on)
            { DeclarativeUI::GuardGuiCallback("SetEditable", this, [&] { SetEditable(on != 0); }); });
    // This enters or leaves edit mode through SetEditMode; the editable setting has its own slot
    // above.
    if (name == "OpenEditor")
        return RegisterSlot<void(int)>(
            name, e_void_int,
            [this](int on)
            { DeclarativeUI::GuardGuiCallback("OpenEditor", this, [&] { SetEditMode(on != 0); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

const DeclarativeUI::AttributesMap& TextBox::GetAttributesMap() const
{
    // Built once, on the first call, and shared by every box afterwards. The captured this serves
    // only to reach the base map, so entries must work on the T& they are given and never on that
    // first instance.
    static const DeclarativeUI::AttributesMap table = [this]
    {
        DeclarativeUI::AttributesMap map("textbox", SmartComponent::GetAttributesMap());
        using T = TextBox;
        // Reading goes through IsEditable, so a disabled box reports false even when it was set
        // editable. The DefReadWrite entries bind straight to the member with no setter of the box
        // in between; editable and empty-text go through theirs. The last argument of each entry
        // equals the member's initial value in TextBox.h, so change both together.
        map.DefAccessors(
               "editable", [](const T& t) { return t.IsEditable(); },
               [](T& t, bool on) { t.SetEditable(on); }, false)
            .DefReadWrite(TextBoxAttribute::kShowScrollbar, &T::mShowScrollbar, false)
            .DefReadWrite(TextBoxAttribute::kFocusedBorderColor, &T::mFocusedBorderColour,
                          juce::Colour(kUnsetColourArgb))
            .DefReadWrite(TextBoxAttribute::kImmediateTextUpdate, &T::mImmediateTextUpdate, true)
            .DefAccessors(
                "empty-text", [](const T& t) -> const std::string& { return t.mEmptyText; },
                [](T& t, const std::string& text) { t.SetEmptyText(text); }, std::string())
            .DefReadWrite(TextBoxAttribute::kDiscreteOffset, &T::mDiscreteOffset, 0)
            .DefReadWrite(TextBoxAttribute::kEllipsize, &T::mEllipsize, false);
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
