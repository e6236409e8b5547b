#include "DemoLayout.h"
namespace diagram { Layout demoLayout() { return Layout(); } }
