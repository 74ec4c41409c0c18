// Types of the state pool's connection entries.
#pragma once

namespace mirvano {

// Which database of the connection file an entry describes.
enum TPoolType { ptNormal, ptInterface, ptMirvanoOnline, ptCustom, ptNoHistory };

}  // namespace mirvano
