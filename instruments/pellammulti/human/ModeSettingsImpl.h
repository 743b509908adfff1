// The settings keys, history and mode choice of the human and ship
// windows; included by the mode window template.
#pragma once
