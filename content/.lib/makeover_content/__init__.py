"""Helpers shared by the content scripts of every game (see README.md)."""
