/*
 * Walks the children or attributes of one rapidxml element in document order, stopping only at
 * those with the requested name. The constructor starts at the first item and each increment steps
 * one item on; both then settle forward to the next match, so between calls a cursor is on a match
 * or null. Null marks the end and has to be tested before dereferencing. The cursors point into
 * the tree, so the document must outlive them.
 */
#pragma once

#include <cstring>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace xml_tools
{

// Cursors over the child elements (or the attributes) of one element that
// carry one exact name (byte-wise, case-sensitive); an empty name visits
// every child. Items without a name are skipped.
class XmlNodeIterator
{
public:
    XmlNodeIterator(const rapidxml::xml_node<char>* parent, std::string name) : mName(std::move(name))
    {
        // A null parent gives a cursor already at its end, so a loop over a missing element runs
        // zero times.
        mCurrent = parent != nullptr ? parent->first_node() : nullptr;
        Settle();
    }

    explicit operator bool() const noexcept { return mCurrent != nullptr; }
    rapidxml::xml_node<char>* Get() const noexcept { return mCurrent; }
    rapidxml::xml_node<char>* operator->() const noexcept { return mCurrent; }
    rapidxml::xml_node<char>& operator*() const noexcept { return *mCurrent; }

    XmlNodeIterator& operator++()
    {
        if (mCurrent != nullptr)
        {
            // The step reads the current node's own links, so advance the cursor before removing
            // that node from the tree.
            mCurrent = mCurrent->next_sibling();
            Settle();
        }
        return *this;
    }

private:
    void Settle()
    {
        while (mCurrent != nullptr && !Matches(mCurrent))
            mCurrent = mCurrent->next_sibling();
    }
    bool Matches(const rapidxml::xml_node<char>* node) const
    {
        if (node->type() != rapidxml::node_element || node->name_size() == 0)
            return false;
        // Sizes are compared first because rapidxml names need not be zero-terminated; this bounds
        // the memcmp and keeps "item" from matching "items".
        return mName.empty() || (node->name_size() == mName.size() &&
                                 std::memcmp(node->name(), mName.data(), mName.size()) == 0);
    }

    rapidxml::xml_node<char>* mCurrent = nullptr;
    std::string mName;
};

// Follows the same protocol as XmlNodeIterator, but needs no type test because an attribute list
// holds nothing else.
class XmlAttributeIterator
{
public:
    XmlAttributeIterator(const rapidxml::xml_node<char>* parent, std::string name) : mName(std::move(name))
    {
        mCurrent = parent != nullptr ? parent->first_attribute() : nullptr;
        Settle();
    }

    explicit operator bool() const noexcept { return mCurrent != nullptr; }
    rapidxml::xml_attribute<char>* Get() const noexcept { return mCurrent; }
    rapidxml::xml_attribute<char>* operator->() const noexcept { return mCurrent; }

    XmlAttributeIterator& operator++()
    {
        if (mCurrent != nullptr)
        {
            mCurrent = mCurrent->next_attribute();
            Settle();
        }
        return *this;
    }

private:
    void Settle()
    {
        while (mCurrent != nullptr && !Matches(mCurrent))
            mCurrent = mCurrent->next_attribute();
    }
    bool Matches(const rapidxml::xml_attribute<char>* attribute) const
    {
        if (attribute->name_size() == 0)
            return false;
        return mName.empty() || (attribute->name_size() == mName.size() &&
                                 std::memcmp(attribute->name(), mName.data(), mName.size()) == 0);
    }

    rapidxml::xml_attribute<char>* mCurrent = nullptr;
    std::string mName;
};

} // namespace xml_tools
