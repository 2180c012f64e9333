"""Regional news: market events of one region, naming up to five of its ports."""

from catalogue import News

NEWS = []
