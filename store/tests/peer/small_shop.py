#!/usr/bin/env python3
"""A small store for the loopback store server (store_server.py), made into a
folder: FOLDER/catalogue.json and its pictures below FOLDER/img, drawn by
ImageMagick (one run of convert): three banners of 480 x 104, thirty products
with thumbnails of 104 x 104 (each a seeded plasma with its number, some ten
kilobytes: never small enough to come in one read), two notices, a member
who may use the store and no newer store version. The same folder comes out
the same every time. Usage: small_shop.py FOLDER"""
import json
import os
import subprocess
import sys

BANNERS = 3
PRODUCTS = 30
PRODUCT_IDS = ["00003%05d" % (n + 1) for n in range(PRODUCTS)]
# Titles in the handset's code page, long and short ones.
NAMES = ["퍼즐 랜드", "Road Race", "바둑 마스터", "Space Fighter 3D", "맞고 천하통일", "Tower Defense",
         "수학 왕", "Soccer Star 2012", "영어 단어장", "Snake", "테트리스 클래식", "Pinball Deluxe",
         "낚시의 달인", "Sudoku 500", "요리 교실", "Chess Pro", "주식 알리미", "Bubble Pop",
         "지하철 노선도", "Golf Tour", "날씨 위젯", "Mahjong", "가계부", "Zombie Run", "사전 플러스",
         "Jewel Quest", "운세 보기", "Racing Moto", "메모장", "Card Master"]


def catalogue():
    products = [{"id": id_, "image": "img/p%02d.png" % (n + 1), "title": NAMES[n],
                 "description": "%s 설명" % NAMES[n], "price": 0 if n % 4 == 1 else 500 * (n % 7 + 1),
                 "rating": str(n % 6), "count": 10 * n, "digit": n % 3, "type": "PD000601",
                 "size": 102400 + 1024 * n, "date": "2012-03-%02d" % (n % 28 + 1), "provider": "MRX Games"}
                for n, id_ in enumerate(PRODUCT_IDS)]
    banners = [{"id": PRODUCT_IDS[n], "image": "img/b%d.png" % (n + 1)} for n in range(BANNERS)]
    return {
        "member": {"first": False, "birth": "800101", "member_id": "member01", "name": "홍길동", "adult": True,
                   "status": "US000501"},
        "products": products,
        "banners": banners,
        "home": {"banners": [b["id"] for b in banners], "products": PRODUCT_IDS},
        "notices": [{"id": "N0001", "title": "Kivo store 서비스 점검 안내", "date": "2012-03-01",
                     "body": "3월 5일 새벽 2시부터 4시까지 점검합니다."},
                    {"id": "N0002", "title": "신규 게임 출시 이벤트", "date": "2012-02-20",
                     "body": "새 게임을 받으시면 쿠폰을 드립니다."}],
        "badge": 3,
        "upgrade": {"product": "0000000301", "version": ""},
    }


def picture(path, width, height, seed, label, pointsize):
    """convert's arguments for one picture, in parentheses of its own."""
    return ["(", "-seed", str(seed), "-size", "%dx%d" % (width, height), "plasma:fractal", "-blur", "0x2",
            "-fill", "white", "-stroke", "black", "-strokewidth", "2", "-font", "DejaVu-Sans-Bold",
            "-pointsize", str(pointsize), "-gravity", "center", "-annotate", "+0+0", label,
            "-strip", "-depth", "8", "-write", "PNG24:" + path, "+delete", ")"]


def make(folder):
    img = os.path.join(folder, "img")
    os.makedirs(img, exist_ok=True)
    args = ["convert"]
    for n in range(BANNERS):
        args += picture(os.path.join(img, "b%d.png" % (n + 1)), 480, 104, 100 + n, "BANNER %d" % (n + 1), 48)
    for n in range(PRODUCTS):
        args += picture(os.path.join(img, "p%02d.png" % (n + 1)), 104, 104, n + 1, "%02d" % (n + 1), 44)
    finish(folder, args, catalogue())


def finish(folder, args, description):
    """Runs convert with the pictures' arguments, then writes the catalogue description (whole, at once)."""
    # convert wants an output of its own: a pixel, dropped.
    args += ["-size", "1x1", "xc:none", os.path.join(folder, "none.png")]
    subprocess.run(args, check=True)
    os.remove(os.path.join(folder, "none.png"))
    with open(os.path.join(folder, "catalogue.json.tmp"), "w", encoding="utf-8") as f:
        json.dump(description, f, ensure_ascii=False, indent=1)
    os.rename(os.path.join(folder, "catalogue.json.tmp"), os.path.join(folder, "catalogue.json"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
