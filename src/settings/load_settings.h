// The settings' load, at start-up.
#pragma once

// From the created handler, after the start-up check: files to controls.
void load_settings();
