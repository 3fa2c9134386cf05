# The sanitizer tree compiles each target's sources in batches (CMAKE_UNITY_BUILD, which `make test` turns on):
# one compiler process parses the shared headers once for several files, which cuts the tree's compile time to
# about a third. A file is compiled on its own, listed below by its path in the source tree, when it defines a
# file-local name that a neighbour also defines, includes headers that clash with a neighbour's, or would bring
# into a test program's link, through its batch of a static library, code the program does not otherwise use.
set(VARN_UNITY_ALONE
  appmanager/dataproxy/dataproxy_routing.cpp
  appmanager/push/push_module.cpp
  appmanager/server/connections.cpp
  appmanager/server/server_core.cpp
  appmanager/services/service_registry.cpp
  download/downloader/dl_callbacks.cpp
  download/downloader/dl_errors.cpp
  download/downloader/dl_find_process.cpp
  download/downloader/dl_install.cpp
  download/downloader/dl_installed.cpp
  download/downloader/dl_port_stages.cpp
  download/downloader/dl_process.cpp
  download/downloader/dl_sms.cpp
  download/downloader/dl_storage.cpp
  download/downloader/dl_store_answer.cpp
  download/downloader/dlui_combo.cpp
  download/downloader/dlui_notice.cpp
  download/downloader/dlui_popup.cpp
  download/downloader/dlui_screen.cpp
  download/omadl_src/dl_scenario.cpp
  download/upgrader/upgrade_check.cpp
  download/upgrader/upgrade_notice.cpp
  download/upgrader/upgrade_port.cpp
  handset/aygshell/menu_bar.cpp
  handset/aygshell/sip.cpp
  handset/coredll/button.cpp
  handset/coredll/dialog.cpp
  handset/coredll/edit.cpp
  handset/coredll/file_times.cpp
  handset/coredll/imm_composition.cpp
  handset/coredll/mmtimer.cpp
  handset/devices/power.cpp
  handset/gdi/dc.cpp
  handset/tests/regext_test.cpp
  handset/tools/ctl_contacts.cpp
  handset/tools/ctl_devices.cpp
  handset/tools/ctl_led.cpp
  handset/tools/ctl_network.cpp
  handset/tools/ctl_phone.cpp
  handset/tools/ctl_push.cpp
  handset/tools/ctl_screen.cpp
  handset/tools/ctl_type.cpp
  handset/tools/ctl_winsock.cpp
  handset/tools/handsetctl.cpp
  handset/winsock/events.cpp
  handset/winsock/names.cpp
  handset/winsock/options.cpp
  handset/winsock/secure.cpp
  handset/winsock/select.cpp
  handset/winsock/socket_table.cpp
  handset/winsock/sockets.cpp
  handset/winsock/tests/peer.cpp
  media/decoders/imgconv/arm/arm_generators.cpp
  media/decoders/imgconv/reference_kernels.cpp
  media/source/tests/m4_lookup_test.cpp
  media/source/tests/m4_movie_test.cpp
  platform/appmgr/client/notification_client.cpp
  platform/appmgr/client/service_channels.cpp
  platform/appmgr/collaboration/collaboration_pouch.cpp
  platform/appmgr/collaboration/collaboration_records.cpp
  platform/appmgr/collaboration/collaboration_requests.cpp
  platform/appmgr/collaboration/dataproxy_requester.cpp
  platform/graphics/font_bind.cpp
  platform/graphics/gc_bind.cpp
  platform/images/image_core.cpp
  platform/status/devinfo/devinfo_profile.cpp
  platform/status/devinfo/devinfo_system.cpp
  platform/status/status_radio.cpp
  platform/tests/services/net_connection_test.cpp
  platform/windows/window_proc.cpp
  rotel/core/t_container.cpp
  rotel/core/t_window_stack.cpp
  rotel/skin/mrxs_ui_progress.cpp
  rotel/skin/mrxs_ui_scroll.cpp
  rotel/skin/mrxs_ui_text_field.cpp
  rotel/tests/effect_pictures_test.cpp
  rotel/widgets/t_tab.cpp
  store/core/net/qv_http_client.cpp
  store/core/net/qv_http_response.cpp
  store/core/port/qvlstd_launch.cpp
  store/core/util/qvutil.cpp
  store/core/util/qvutil_lock.cpp
  store/core/util/qvutil_loop.cpp
  widgethost/port/varn/platform/db_fields.cpp
  widgethost/port/varn/platform/db_manager.cpp
  widgethost/port/varn/platform/widgetdb.cpp
  widgethost/port/varn/platform/wp_store_devices.cpp
  widgethost/shell/tests/host_test.cpp
  widgethost/shell/tests/widget_screen_test.cpp
  widgethost/src/basic/js_ui_button.cpp
  widgethost/src/basic/js_ui_canvas.cpp
  widgethost/src/basic/js_ui_checkbox.cpp
  widgethost/src/basic/js_ui_component.cpp
  widgethost/src/basic/js_ui_frame.cpp
  widgethost/src/basic/js_ui_image.cpp
  widgethost/src/basic/js_ui_list_item.cpp
  widgethost/src/basic/js_ui_listbox.cpp
  widgethost/src/basic/js_ui_progressbar.cpp
  widgethost/src/basic/js_ui_radiobutton.cpp
  widgethost/src/basic/js_ui_slider.cpp
  widgethost/src/basic/js_ui_text_entry.cpp
  widgethost/src/basic/js_ui_textarea.cpp
  widgethost/src/basic/js_ui_timer.cpp
  widgethost/src/basic/js_ui_util.cpp
  widgethost/src/basic/js_ui_widget.cpp
  widgethost/src/basic/js_ui_window.cpp
  widgethost/src/common/js_date_texts.cpp
  widgethost/src/common/widget_common.cpp
  widgethost/src/common/wp_output.cpp
  widgethost/src/extend/common/js_sys_audio.cpp
  widgethost/src/extend/common/js_sys_callhistory.cpp
  widgethost/src/extend/common/js_sys_cipher.cpp
  widgethost/src/extend/common/js_sys_db.cpp
  widgethost/src/extend/common/js_sys_device.cpp
  widgethost/src/extend/common/js_sys_file.cpp
  widgethost/src/extend/common/js_sys_filesystem.cpp
  widgethost/src/extend/common/js_sys_history.cpp
  widgethost/src/extend/common/js_sys_historyitem.cpp
  widgethost/src/extend/common/js_sys_http.cpp
  widgethost/src/extend/common/js_sys_phonebook.cpp
  widgethost/src/extend/common/js_sys_phonebookitem.cpp
  widgethost/src/extend/common/js_sys_photo.cpp
  widgethost/src/extend/common/js_sys_socket.cpp
  widgethost/src/extend/common/js_sys_system.cpp
  widgethost/src/extend/common/js_sys_usim.cpp
  widgethost/src/extend/common/js_sys_xml_parser.cpp
  widgethost/src/extend/common/js_ui_animator.cpp
  widgethost/src/extend/common/js_ui_date_picker.cpp
  widgethost/src/extend/common/js_ui_maintitle.cpp
  widgethost/src/extend/common/js_ui_menubar.cpp
  widgethost/src/extend/common/js_ui_popup.cpp
  widgethost/src/extend/common/js_ui_simple_listbox.cpp
  widgethost/src/extend/common/js_ui_simple_listitem.cpp
  widgethost/src/extend/common/js_ui_spin.cpp
  widgethost/src/extend/common/js_ui_subtitle.cpp
  widgethost/src/extend/common/js_ui_tab.cpp
  widgethost/src/extend/common/js_ui_text_field_ex.cpp
  widgethost/src/extend/common/js_ui_time_picker.cpp
  widgethost/src/extend/common/js_ui_ximage.cpp
)

function(varn_unity_alone dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(unity ${t} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(absolute "${s}" ABSOLUTE BASE_DIR "${source_dir}")
      file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${absolute}")
      if(path IN_LIST VARN_UNITY_ALONE)
        set_source_files_properties("${absolute}" TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    varn_unity_alone("${d}")
  endforeach()
endfunction()
