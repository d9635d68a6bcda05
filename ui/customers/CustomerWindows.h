#pragma once

// Registers the customer windows with WindowOpeners, by the names the menus and links use.
void registerCustomerWindows();
