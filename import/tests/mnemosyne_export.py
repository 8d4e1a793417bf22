#!/usr/bin/python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Makes a small Mnemosyne collection with Mnemosyne's own library, headless,
# and exports it with Mnemosyne's own exporters as FOLDER/set.cards and
# FOLDER/set.tsv:  mnemosyne_export.py FOLDER PICTURE.JPG
import os
import shutil
import sys

from mnemosyne.script import Mnemosyne

folder = os.path.abspath(sys.argv[1])
mnemosyne = Mnemosyne(os.path.join(folder, "data"))
# The file formats' modules translate their names as they load, which
# needs the translator that starting Mnemosyne sets up.
from mnemosyne.libmnemosyne.file_formats.mnemosyne2_cards import Mnemosyne2Cards  # noqa: E402
from mnemosyne.libmnemosyne.file_formats.tsv import Tsv  # noqa: E402
shutil.copy(sys.argv[2], os.path.join(mnemosyne.database().media_dir(), "heart.jpg"))
controller = mnemosyne.controller()
front_to_back = mnemosyne.card_type_with_id("1")
both_ways = mnemosyne.card_type_with_id("2")
vocabulary = mnemosyne.card_type_with_id("3")
controller.create_new_cards({"f": "Which organ is this? <img src=\"heart.jpg\">",
                             "b": "The <b>heart</b>"}, front_to_back, grade=-1,
                            tag_names=["anatomy"])
controller.create_new_cards({"f": "red", "b": "rouge"}, both_ways, grade=-1,
                            tag_names=["french"])
controller.create_new_cards({"f": "chat", "p_1": "ʃa", "m_1": "cat", "n": "Q-A noun"},
                            vocabulary, grade=-1, tag_names=["french"])
mnemosyne.database().save()
# The exporter asks for the set's name in a dialog; this answers it.
mnemosyne.main_widget().show_export_metadata_dialog = \
    lambda *arguments, **settings: {"card_set_name": "Anatomy and French"}
Mnemosyne2Cards(mnemosyne.component_manager).do_export(os.path.join(folder, "set.cards"))
Tsv(mnemosyne.component_manager).do_export(os.path.join(folder, "set.tsv"))
mnemosyne.finalise()
