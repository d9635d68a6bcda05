#pragma once

// Registers the follow-up windows with WindowOpeners, by the names the menus and links use.
void registerFollowUpWindows();
