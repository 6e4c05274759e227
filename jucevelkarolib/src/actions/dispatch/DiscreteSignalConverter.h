#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ConverterWiring.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "discrete_signal_converter": turns an index received on "Convert" into
// the entry of its child at that index, emitted as a text, a colour text, an
// int, a text with an int or two ints. "ConvertVoid" emits every entry in
// order. The builder wires "src"/"signal" to its input and its output to
// "dest"/"slot" (IConverterWiring). GUI thread only.
class DiscreteSignalConverter : public DeclarativeUI::Signals,
                                public DeclarativeUI::Slots,
                                public DeclarativeUI::ISmartComponentListener,
                                public DeclarativeUI::IConverterWiring
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter";

    enum EType : std::int32_t
    {
        kString = 0,
        kColor = 1,
        kInt = 2,
        kStringInt = 3,
        kIntInt = 4,
    };

    struct SChildInfo
    {
        std::string mString;
        std::string mColor;
        std::int32_t mInt1 = 0;
        std::int32_t mInt2 = 0;
        bool mIgnore = false;
    };

    DiscreteSignalConverter(const std::string& name, EType type, std::vector<SChildInfo> children);
    ~DiscreteSignalConverter() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The type and the entries of an element; tag names the element kind in
    // the messages ("discrete_signal_converter", "discrete_param_converter").
    static void GetTypeAndChildrenInfo(const Node& node, DeclarativeUI::SShared& shared,
                                       const std::string& tag, EType& type,
                                       std::vector<SChildInfo>& children);
    static std::string GetSignalName(EType type, const std::string& tag = "discrete_signal_converter");

    void Convert(int index);
    void ConvertVoid();

    bool ConnectSource(DeclarativeUI::Signals& source, const std::string& signalName) override;
    bool ConnectDestination(DeclarativeUI::Slots& destination, const std::string& slotName) override;

    EType GetType() const noexcept { return mType; }
    const std::vector<SChildInfo>& GetChildren() const noexcept { return mChildren; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

protected:
    // The entries a parameter converter fills from its parameter.
    std::vector<SChildInfo>& Children() noexcept { return mChildren; }

private:
    EType mType = kString;
    std::vector<SChildInfo> mChildren;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mIntIntChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mStringIntChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mStringChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mColorChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIntChanged;
};

} // namespace Velkaro::JuceVelkaroLib
