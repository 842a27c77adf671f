#include "scenes/presentation.h"

#include "scenes/bouncing_balls_scene.h"
#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/end_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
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
  list.add(new GreetingsScene);
  list.add(new FountainScene);
  list.add(new CarvedBallScene);
  list.add(new CreditsScene);
  list.add(new EndScene);
}
