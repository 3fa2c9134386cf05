#!/usr/bin/env python3
"""The notice screens' store for the loopback store server (store_server.py):
the small store (small_shop.py, its pictures and lists) with three notices
of its own, NOTICES, whose dates are the protocol's YYYYMMDD texts. The
first one's title is what the home screen's notice line shows. The same
folder comes out the same every time.
Usage: notice_shop.py FOLDER"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small_shop  # noqa: E402

NOTICES = [{"id": "N0001", "title": "Kivo store 서비스 점검 안내", "date": "20120301",
            "body": "3월 5일 새벽 2시부터 4시까지 서비스를 점검합니다.\n점검 중에는 상품을 내려받을 수 없습니다."},
           {"id": "N0002", "title": "신규 게임 출시 이벤트", "date": "20120220",
            "body": "새 게임을 받으시면 할인 쿠폰을 드립니다."},
           {"id": "N0003", "title": "개인정보 취급방침 변경", "date": "20120115",
            "body": "2월 1일부터 바뀐 개인정보 취급방침이 적용됩니다."}]


def make(folder):
    small_shop.make(folder)
    path = os.path.join(folder, "catalogue.json")
    with open(path, encoding="utf-8") as f:
        description = json.load(f)
    description["notices"] = NOTICES
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(description, f, ensure_ascii=False, indent=1)
    os.rename(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
