/*
 * Builds a cable manager from a markup node, reads its physics settings from the node's attributes
 * and steps its cables on a timer. The settings live in one heap record that the current cable
 * holds by raw pointer, so attribute changes and finger moves reach it without being passed on.
 * Create applies the attributes at once, while the timer starts only after the children have
 * loaded. Each tick first places the finger, then updates the cables from that position.
 */
#include "jucevelkarolib/src/widgets/CableManager.h"

#include <chrono>
#include <cstdlib>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib
{

CableManager::CableManager(const std::string& name)
    : DeclarativeUI::SmartComponent(name), mPhysics(std::make_unique<SCablePhysics>())
{
    mCurrentCable = std::make_unique<Cable>("Current Cable", mPhysics.get(), 0.0, 0.0, 0.0, 0.0);
}

CableManager::~CableManager()
{
    // Stopping the timer first keeps a tick from reaching cables that are being destroyed.
    stopTimer();
    mCables.clear();
    mCurrentCable.reset();
}

std::unique_ptr<DeclarativeUI::SmartComponent> CableManager::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    auto manager = std::make_unique<CableManager>(name);
    if (node != nullptr)
        manager->SetSpecificAttributes(node, shared);
    return manager;
}

void CableManager::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared&)
{
    const std::string nodeName(node->name(), node->name_size());
    // An absent attribute leaves the field untouched. The value is copied into a string because
    // strtof needs a terminated text; text that does not start with a number gives 0.
    auto number = [node](const char* name, double& field)
    {
        if (const auto* attribute = node->first_attribute(name))
            field = static_cast<double>(
                std::strtof(std::string(attribute->value(), attribute->value_size()).c_str(), nullptr));
    };
    number("gravity", mPhysics->mGravity);
    number("spring_damping", mPhysics->mSpringDamping);
    number("air_damping", mPhysics->mAirDamping);
    number("spring_strength", mPhysics->mSpringStrength);
    number("delta_time", mPhysics->mDeltaTime);
    if (const auto* active = node->first_attribute("finger_active"))
        mPhysics->mFingerActive = xml_tools::GetBool(active, nodeName);
    number("finger_size", mPhysics->mFingerSize);
    number("finger_strength", mPhysics->mFingerStrength);
    number("cable_tension", mPhysics->mCableTension);
    number("mass", mPhysics->mMass);
}

void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(25);
}

void CableManager::timerCallback()
{
    const auto now = static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
    const bool down = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // With a button down, the finger follows the pointer only during a drag whose finger is
    // inactive; otherwise it stays where the press found it.
    if (!down || (!mPhysics->mFingerActive && mDragState != 0))
    {
        const juce::Point<int> mouse = getMouseXYRelative();
        mPhysics->mFingerX = mouse.x;
        mPhysics->mFingerY = mouse.y;
    }
    mButtonDown = down;
    mCurrentCable->Update(now);
    // Listed cables that are not showing skip their step, whereas the current cable is stepped on
    // every tick.
    for (auto& cable : mCables)
        if (cable->GetStyle().isShowing())
            cable->Update(now);
}

void RegisterCableManagerFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("cablemanager", &CableManager::Create, DeclarativeUI::ComponentFactoryRegistry::kNone);
}

} // namespace Velkaro::JuceVelkaroLib
