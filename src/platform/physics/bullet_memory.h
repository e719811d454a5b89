#pragma once
// Internal: Bullet's blocks come from free lists kept for the process (bullet_memory.cpp).
namespace tb::physics_detail {

void use_bullet_pool();           // before the first world; later calls do nothing
void keep_spare_bullet_blocks();  // as many blocks free of each size as are in use, grown now, not in play

}  // namespace tb::physics_detail
