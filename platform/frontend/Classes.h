/*
 * Defines the ownership tree of components: each enters its owner's list when constructed and
 * leaves it when destroyed.
 */
#pragma once

#include "String.h"

#include <functional>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component owns the components created with it as owner and frees them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    // A copy would share the owned pointers, and both would delete them.
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TComponent* Owner() const { return FOwner; }
    // Creating or deleting an owned component changes this list, so don't do either while
    // iterating.
    const std::vector<TComponent*>& Components() const { return FComponents; }

protected:
    void DestroyComponents();

private:
    String FName;
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
