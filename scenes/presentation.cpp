#include "scenes/presentation.h"

#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/scene_list.h"

void addPresentationScenes(SceneList& list) {
  list.add(new LoaderScene);
  list.add(new TitleScene);
  list.add(new PhrasesScene);
  list.add(new CubeScene);
  list.add(new TunnelScene);
  list.add(new BouncingBallsScene);
}
