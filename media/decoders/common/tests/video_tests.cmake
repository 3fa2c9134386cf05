# The two video decoder filters: streams made at build time with ffmpeg, decoded by ffmpeg and
# turned into the expected pictures by the picture converter's model.
if(VARN_BUILD_TESTS)
  set(VIDEO_FIXTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/common/video_fixtures)
  add_custom_command(OUTPUT ${VIDEO_FIXTURE_DIR}/stamp
    COMMAND ${VARN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_video_fixtures.py ${VIDEO_FIXTURE_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/../../imgconv/tests
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_video_fixtures.py ${CMAKE_CURRENT_LIST_DIR}/../../imgconv/tests/imgconv_model.py
    COMMENT "Making the video decoders' test streams and expected pictures")
  add_custom_target(video_fixtures DEPENDS ${VIDEO_FIXTURE_DIR}/stamp)
  varn_test(videodec_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_decoders_test.cpp
            LIBS mpeg4decoder h264decoder dshow_base coredll ole32 handset_testkit handset_screen_testkit PkgConfig::HS_AVFORMAT
                 PkgConfig::HS_AVCODEC TIMEOUT 300)
  target_compile_definitions(videodec_test PRIVATE VIDEO_FIXTURE_DIR="${VIDEO_FIXTURE_DIR}")
  target_include_directories(videodec_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(videodec_test video_fixtures gmvx_mpeg4decf gmvx_h264decf handsetctl)
endif()
