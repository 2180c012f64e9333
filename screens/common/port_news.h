#pragma once
// The news button of a port: opens the news page on the port's first news, or says the port
// has none.
class GameScene;

void OpenPortNews(GameScene* from, int port);
