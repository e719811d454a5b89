#pragma once
// The upgrade shop's button look. ColorSetter greys its button out while the stored cash is
// below the price on its label; it never turns a button back (a reload rebuilds it).
// MainMenuReferences holds the greyed-out art.
#include <memory>

#include "core/singleten.h"
#include "platform/ui/ui.h"

namespace tb {

class MainMenuReferences : public Singleten<MainMenuReferences> {
 public:
  std::shared_ptr<Sprite> grayBg;
  std::shared_ptr<Sprite> grayHammerIcon;
  std::shared_ptr<Sprite> grayCashIcon;
  std::shared_ptr<Sprite> grayCashTextIcon;
  std::shared_ptr<Sprite> dummy;

  std::shared_ptr<Sprite> GetMainIconSprite(int id) const;  // 1 hammer, 2 cash, else dummy
};

class ColorSetter : public Component {
 public:
  Ref<Text> cashRequiredToBuyText;
  ObjectRef alert;
  int totalPurchasesLeft = 2;
  Ref<Image> bg;
  Ref<Image> featureIcon;
  Ref<Image> cashIcon;
  int id = 0;  // 1 damage, 2 bonus

  void on_enable() override;
  void on_disable() override;
  void SetColor();
};

}  // namespace tb
