#pragma once
// The account rows of the options page: change the public name, "Move to another computer"
// (shows a transfer code for this account) and "I have a transfer code" (takes an account from
// another computer). The title screen offers the last one too.
namespace engine {
class Node;
class Touch;
}

// Adds the buttons beside the page's own (once; again after a language change is harmless).
// page: the options page of the community screen.
void AddAccountOptionButtons(engine::Node* page);
// Every frame while the page is shown: the code once it arrived, the buttons while online.
void UpdateAccountOptionButtons(engine::Node* page);

// The title screen's "I have a transfer code" button (shown while online and the start-up is
// waiting for a tap).
void AddTitleTransferButton(engine::Node* title);
void UpdateTitleTransferButton(engine::Node* title, bool waiting);
// The touch lies on that button (the title's tap-to-start leaves it alone).
bool TitleTransferButtonHit(engine::Node* title, const engine::Touch* touch);
