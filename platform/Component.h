#pragma once
// The base of the platform's named components. A component's name is either
// empty or an identifier: "_" or a letter first, then letters, digits and "_".
#include "platform/Exceptions.h"

#include <QString>

class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const QString& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier.
    void SetName(const QString& name);

    static bool IsValidIdent(const QString& name);

private:
    QString name_;
};
