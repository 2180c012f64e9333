#pragma once
// The word a server screen shows over its empty list while the game plays without the game
// server: that the screen needs it, rather than an empty panel.
namespace engine {
class ScrollView;
}

// The note's tag on the list's parent.
constexpr int kOfflineNoteTag = 7700;

// Shows the note centred over the list while the company is not signed in to the server,
// hides it once it is. Cheap enough for every frame.
void ShowOfflineNote(engine::ScrollView* list);
