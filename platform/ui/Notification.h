#pragma once

class TWindow;

/// A desktop notification with a summary line and a body, shown only when owner's window is not
/// the active one (the user is elsewhere); nothing where there is no desktop.
void NotifyIfInactive(TWindow* owner, const char* summary, const char* body);
