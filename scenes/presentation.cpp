/*
 * Creates the scene objects of the whole show in playing order and hands them over as owning
 * pointers.
 */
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

std::vector<std::unique_ptr<Scene>> makePresentationScenes() {
  // One after another: the loader's constructor must run first.
  std::vector<std::unique_ptr<Scene>> scenes;
  // Keep this order in step with kPresentationSceneNames and kPresentationSceneEnds: index 2, for
  // example, is phrases, ending at 0x0A00. An initializer list would not work here, because its
  // elements can only be copied and a unique_ptr cannot be.
  scenes.push_back(std::make_unique<LoaderScene>());
  scenes.push_back(std::make_unique<TitleScene>());
  scenes.push_back(std::make_unique<PhrasesScene>());
  scenes.push_back(std::make_unique<CubeScene>());
  scenes.push_back(std::make_unique<TunnelScene>());
  scenes.push_back(std::make_unique<BouncingBallsScene>());
  scenes.push_back(std::make_unique<GreetingsScene>());
  scenes.push_back(std::make_unique<FountainScene>());
  scenes.push_back(std::make_unique<CarvedBallScene>());
  scenes.push_back(std::make_unique<CreditsScene>());
  scenes.push_back(std::make_unique<EndScene>());
  return scenes;
}
