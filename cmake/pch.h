// Precompiled header shared by every target: the standard library and the
// Qt headers most files reach. Keep project headers out of it.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>
