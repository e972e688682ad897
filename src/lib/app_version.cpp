#include "app_version.hpp"
