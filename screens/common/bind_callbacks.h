#pragma once
// Binds a screen's press_ members to the layout callbacks that name them, in one table at the
// top of the screen's init.
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "engine/layout_reader.h"
#include "engine/node.h"

template <class T>
using LayoutPressMember = void (T::*)(engine::Node* sender, int event);

// Each entry: the callback name the layout uses and the member of screen it calls.
template <class T>
void BindLayoutCallbacks(
    T* screen,
    std::initializer_list<std::pair<const char*, LayoutPressMember<std::type_identity_t<T>>>>
        entries) {
  for (const auto& [name, fn] : entries)
    screen->bindLayoutCallback(name, [screen, fn](engine::Node* s, int e) { (screen->*fn)(s, e); });
}
