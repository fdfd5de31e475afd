<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BarPropertyPanel</name>
    <message>
        <source>Pan</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>俯仰</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>变焦</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>锐度</translation>
    </message>
    <message>
        <source>Set on the bar</source>
        <translation>在视频条上设置</translation>
    </message>
    <message>
        <source>Suspend and resume</source>
        <translation>休眠并唤醒</translation>
    </message>
    <message>
        <source>Property:</source>
        <translation>属性：</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Property value</source>
        <translation>属性值</translation>
    </message>
</context>
<context>
    <name>CameraEntry</name>
    <message>
        <source>USB location: %1</source>
        <translation>USB 位置：%1</translation>
    </message>
    <message>
        <source>USB port %1</source>
        <translation>USB 端口 %1</translation>
    </message>
    <message>
        <source>USB port %1, serial number %2</source>
        <translation>USB 端口 %1，序列号 %2</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source>Serial %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <source>USB port %1</source>
        <translation>USB 端口 %1</translation>
    </message>
</context>
<context>
    <name>FormAbnormal</name>
    <message>
        <source>Upgrade prompt</source>
        <translation>升级提示</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unknown Exception Detected&lt;/h3&gt;<byte value="xd"/>
Upgrade was interrupted by an unknown exception, please try again.&lt;br&gt;&lt;br&gt;&lt;b&gt;The audio module will not be upgraded&lt;/b&gt; if the status is abnormal.&lt;p&gt;For the latest application and firmware, </source>
        <translation>&lt;h3&gt;检测到未知异常&lt;/h3&gt;<byte value="xd"/>
升级被未知异常中断，请重试。&lt;br&gt;&lt;br&gt;状态异常时&lt;b&gt;不会升级音频模块&lt;/b&gt;。&lt;p&gt;如需获取最新的应用程序和固件，</translation>
    </message>
    <message>
        <source>please click here.</source>
        <translation>请点击这里。</translation>
    </message>
</context>
<context>
    <name>FormCustomizeMessagebox</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The window will close automatically after %1 seconds.</source>
        <translation>窗口将在 %1 秒后自动关闭。</translation>
    </message>
</context>
<context>
    <name>FormUpgrade</name>
    <message>
        <source>Form</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Firmware version to be installed: &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>将要安装的固件版本：&lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Get Ready to Upgrade.&lt;/h3&gt;Make sure your device is not being used by another application before upgrading.&lt;br&gt;&lt;br&gt;This process may take several minutes. &lt;br&gt;&lt;br&gt;&lt;b&gt;Do not disconnect your device&lt;/b&gt; during the upgrade process.</source>
        <translation>&lt;h3&gt;准备升级。&lt;/h3&gt;升级前请确认设备未被其他应用程序使用。&lt;br&gt;&lt;br&gt;此过程可能需要几分钟。&lt;br&gt;&lt;br&gt;升级过程中&lt;b&gt;请勿断开设备&lt;/b&gt;。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Recovered device</source>
        <translation>已恢复的设备</translation>
    </message>
    <message>
        <source>MY DEVICES</source>
        <translation>我的设备</translation>
    </message>
    <message>
        <source>Controls</source>
        <translation>控制</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>Click the icon to start Preview.</source>
        <translation>点击图标开始预览。</translation>
    </message>
    <message>
        <source>Other apps can&apos;t access the camera while you preview it on this app.</source>
        <translation>在本应用中预览时，其他应用无法访问摄像头。</translation>
    </message>
    <message>
        <source>The camera is in use by another program. Close that program, then start the preview again.</source>
        <translation>摄像头正被其他程序使用。请关闭该程序，然后重新开始预览。</translation>
    </message>
    <message>
        <source>The camera is in use by another program: %1. Close it, then start the preview again.</source>
        <translation>摄像头正被其他程序使用：%1。请关闭该程序，然后重新开始预览。</translation>
    </message>
    <message>
        <source>Start the preview through PipeWire</source>
        <translation>通过 PipeWire 开始预览</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Color Adjustment</source>
        <translation>色彩调节</translation>
    </message>
    <message>
        <source>HDR:</source>
        <translation>高动态范围：</translation>
    </message>
    <message>
        <source>Tracking Mode:</source>
        <translation>跟踪模式：</translation>
    </message>
    <message>
        <source>Preset1</source>
        <translation>预置位1</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>调用</translation>
    </message>
    <message>
        <source>Preset2</source>
        <translation>预置位2</translation>
    </message>
    <message>
        <source>Tracking Effect:</source>
        <translation>跟踪效果：</translation>
    </message>
    <message>
        <source>Tracking Speed:</source>
        <translation>跟踪速度：</translation>
    </message>
    <message>
        <source>Mirror:</source>
        <translation>镜像：</translation>
    </message>
    <message>
        <source>Powerline Frequency:
(Anti Flicker)</source>
        <translation>电源频率：
（抗闪烁）</translation>
    </message>
    <message>
        <source>HD:</source>
        <translation>高清：</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Brightness:</source>
        <translation>亮度：</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>对比度：</translation>
    </message>
    <message>
        <source>Hue:</source>
        <translation>色调：</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>饱和度：</translation>
    </message>
    <message>
        <source>Sharpness:</source>
        <translation>锐度：</translation>
    </message>
    <message>
        <source>Default Settings</source>
        <translation>默认设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>Firmware:</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Audio Version:</source>
        <translation>音频版本：</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Restore Factory Defaults</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation>软件版本：</translation>
    </message>
    <message>
        <source>Cannot exit during the upgrade process!</source>
        <translation>升级过程中无法退出！</translation>
    </message>
    <message>
        <source>The operation has timed out, please try again.</source>
        <translation>操作超时，请重试。</translation>
    </message>
    <message>
        <source>Any change in the setting takes effect only if the camera is working.</source>
        <translation>设置的更改仅在摄像头工作时生效。</translation>
    </message>
    <message>
        <source>Turn on for better image quality and turn off for better compatibility.To complete this process, your device may take a few seconds to restart.</source>
        <translation>开启可获得更好的画质，关闭可获得更好的兼容性。为完成此过程，设备可能需要几秒钟重新启动。</translation>
    </message>
    <message>
        <source>VelQuarin Oria needs to restart to switch the default language.</source>
        <translation>VelQuarin Oria 需要重新启动以切换默认语言。</translation>
    </message>
    <message>
        <source>Audio Version:%1</source>
        <translation>音频版本：%1</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Restore Factory Defaults&lt;/h3&gt;<byte value="xd"/>
Are you sure you want to reset your device to factory settings? The current settings will be completely removed, and your device may take several seconds to reboot. Please keep your device connected during the whole resetting process.</source>
        <translation>&lt;h3&gt;恢复出厂设置&lt;/h3&gt;<byte value="xd"/>
确定要将设备恢复为出厂设置吗？当前设置将被全部清除，设备可能需要几秒钟重新启动。在整个恢复过程中请保持设备连接。</translation>
    </message>
    <message>
        <source>To complete this process, your device may take a few seconds to restart.</source>
        <translation>为完成此过程，设备可能需要几秒钟重新启动。</translation>
    </message>
    <message>
        <source>&lt;h3&gt; Upgrade is done! &lt;/h3&gt;<byte value="xd"/>
 The device is initializing, don&apos;t power off.</source>
        <translation>&lt;h3&gt; 升级完成！ &lt;/h3&gt;<byte value="xd"/>
设备正在初始化，请勿断电。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Upgrade Failed! &lt;/h3&gt;<byte value="xd"/>
 Please unplug and re-plug the device and try again.</source>
        <translation>&lt;h3&gt;升级失败！ &lt;/h3&gt;<byte value="xd"/>
请拔下并重新插入设备后重试。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 The format of firmware file is not correct.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
固件文件格式不正确。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 The upgrade file is corrupted.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
升级文件已损坏。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 The upgrade version does not match this device.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
升级版本与此设备不匹配。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 %1</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
 %1</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 There is not enough space in %1 to unpack the upgrade file.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
%1 中没有足够的空间来解压升级文件。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 The upgrade file holds an encrypted entry, which cannot be unpacked.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
升级文件中含有加密的条目，无法解压。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 Another program is upgrading this device.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
另一个程序正在升级此设备。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Upgrade Failed! &lt;/h3&gt;<byte value="xd"/>
 %1</source>
        <translation>&lt;h3&gt;升级失败！ &lt;/h3&gt;<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Unable to upgrade. &lt;/h3&gt;<byte value="xd"/>
 Another program is upgrading a device on this computer.</source>
        <translation>&lt;h3&gt;无法升级。 &lt;/h3&gt;<byte value="xd"/>
另一个程序正在升级此计算机上的设备。</translation>
    </message>
    <message>
        <source>Live preview</source>
        <translation>实时预览</translation>
    </message>
    <message>
        <source>Space or Enter starts the preview, and stops it while it runs.</source>
        <translation>空格键或回车键开始预览，预览时再按一次停止。</translation>
    </message>
    <message>
        <source>Start the preview</source>
        <translation>开始预览</translation>
    </message>
    <message>
        <source>Stop the preview</source>
        <translation>停止预览</translation>
    </message>
    <message>
        <source>Pan and tilt</source>
        <translation>水平与俯仰</translation>
    </message>
    <message>
        <source>Tilt up</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>Tilt down</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>Pan left</source>
        <translation>向左</translation>
    </message>
    <message>
        <source>Pan right</source>
        <translation>向右</translation>
    </message>
    <message>
        <source>Audio version</source>
        <translation>音频版本</translation>
    </message>
    <message>
        <source>Fold or unfold the section</source>
        <translation>折叠或展开此部分</translation>
    </message>
    <message>
        <source>About section</source>
        <translation>关于部分</translation>
    </message>
    <message>
        <source>Restore section</source>
        <translation>恢复部分</translation>
    </message>
    <message>
        <source>Support section</source>
        <translation>支持部分</translation>
    </message>
    <message>
        <source>HDR</source>
        <translation>HDR</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>Pan and tilt work once the camera is zoomed in.</source>
        <translation>放大画面后才能调节水平与俯仰。</translation>
    </message>
    <message>
        <source>Pan and tilt: the arrow keys move the camera.</source>
        <translation>水平与俯仰：方向键可移动摄像头。</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The device did not come back.&lt;/h3&gt;<byte value="xd"/>
 It has not restarted within %1 seconds of its upgrade. Please unplug and re-plug it.</source>
        <translation>&lt;h3&gt;设备未能重新连接。&lt;/h3&gt;<byte value="xd"/>
 升级后 %1 秒内设备未完成重启。请拔下设备后重新插入。</translation>
    </message>
    <message>
        <source>Video bars</source>
        <translation>视频条</translation>
    </message>
    <message>
        <source>Tracking mode</source>
        <translation>跟踪模式</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>变焦</translation>
    </message>
    <message>
        <source>Preset 1: save the position</source>
        <translation>预置位 1：保存位置</translation>
    </message>
    <message>
        <source>Preset 1: go to the position</source>
        <translation>预置位 1：转到该位置</translation>
    </message>
    <message>
        <source>Preset 2: save the position</source>
        <translation>预置位 2：保存位置</translation>
    </message>
    <message>
        <source>Preset 2: go to the position</source>
        <translation>预置位 2：转到该位置</translation>
    </message>
    <message>
        <source>Tracking effect</source>
        <translation>跟踪效果</translation>
    </message>
    <message>
        <source>Tracking speed</source>
        <translation>跟踪速度</translation>
    </message>
    <message>
        <source>Anti-flicker</source>
        <translation>抗闪烁</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>锐度</translation>
    </message>
    <message>
        <source>Automatic brightness</source>
        <translation>自动亮度</translation>
    </message>
    <message>
        <source>Automatic contrast</source>
        <translation>自动对比度</translation>
    </message>
    <message>
        <source>Automatic hue</source>
        <translation>自动色调</translation>
    </message>
    <message>
        <source>Automatic saturation</source>
        <translation>自动饱和度</translation>
    </message>
    <message>
        <source>Automatic sharpness</source>
        <translation>自动锐度</translation>
    </message>
    <message>
        <source>Application and Firmware</source>
        <translation>应用程序和固件</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>Contact Support</source>
        <translation>联系支持</translation>
    </message>
    <message>
        <source>Last upgrade: done, %1.</source>
        <translation>上次升级：已完成，%1。</translation>
    </message>
    <message>
        <source>Last upgrade: failed, %1.</source>
        <translation>上次升级：失败，%1。</translation>
    </message>
</context>
<context>
    <name>oriactl</name>
    <message>
        <source>PipeWire node of</source>
        <translation>PipeWire 节点：</translation>
    </message>
    <message>
        <source>found: the preview shares the cameras it offers with other programs</source>
        <translation>已找到：预览与其他程序共享它提供的摄像头</translation>
    </message>
    <message>
        <source>not running for this user: the preview reads the camera directly, which keeps other programs from it meanwhile</source>
        <translation>未为此用户运行：预览直接读取摄像头，期间其他程序无法使用它</translation>
    </message>
    <message>
        <source>none: the preview reads the camera directly</source>
        <translation>无：预览直接读取摄像头</translation>
    </message>
    <message>
        <source>%1: the preview shares the camera</source>
        <translation>%1：预览共享此摄像头</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>BAR is an index from `list`, a name, a USB port path (1-2.3) or a serial number;
it may be left out with one bar.
Settings: %1
Exit status: 0 done, 1 the bar refused or failed, 2 usage error, 3 no such bar.
</source>
        <translation>BAR 是 `list` 给出的序号、名称、USB 端口路径（如 1-2.3）或序列号；
只连接一台设备时可以省略。
设置项：%1
退出状态：0 完成，1 设备拒绝或失败，2 用法错误，3 没有该设备。
</translation>
    </message>
    <message>
        <source>Usage: oriactl [options] command</source>
        <translation>用法：oriactl [选项] 命令</translation>
    </message>
    <message>
        <source>Controls the connected video bars from the command line.</source>
        <translation>从命令行控制已连接的视频会议设备。</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation>未知选项“%1”</translation>
    </message>
    <message>
        <source>the option %1 takes no value</source>
        <translation>选项 %1 不带值</translation>
    </message>
    <message>
        <source>another upgrade or recovery is under way on this computer (one at a time: bars in their boot loaders cannot be told apart)</source>
        <translation>本机上另一个升级或恢复正在进行（一次只能进行一个：处于引导程序中的设备无法区分）</translation>
    </message>
    <message>
        <source>list takes no arguments</source>
        <translation>list 不带参数</translation>
    </message>
    <message>
        <source>check takes no arguments</source>
        <translation>check 不带参数</translation>
    </message>
    <message>
        <source>recover takes [PORT] PACKAGE.zip</source>
        <translation>recover 的参数为 [PORT] PACKAGE.zip</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no USB port path (such as 1-2.3)</source>
        <translation>“%1”不是 USB 端口路径（如 1-2.3）</translation>
    </message>
    <message>
        <source>watch takes no arguments</source>
        <translation>watch 不带参数</translation>
    </message>
    <message>
        <source>wrong number of arguments for %1</source>
        <translation>%1 的参数个数不对</translation>
    </message>
    <message>
        <source>set needs NAME VALUE pairs</source>
        <translation>set 需要成对的 NAME VALUE</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 缺少值</translation>
    </message>
    <message>
        <source>%1 (see oriactl --help)</source>
        <translation>%1（参见 oriactl --help）</translation>
    </message>
    <message>
        <source>no package file &quot;%1&quot;</source>
        <translation>没有升级包文件“%1”</translation>
    </message>
    <message>
        <source>the package &quot;%1&quot; is not a regular file</source>
        <translation>升级包“%1”不是普通文件</translation>
    </message>
    <message>
        <source>%1 takes one of %2, not %3</source>
        <translation>%1 的取值为 %2 之一，不能是 %3</translation>
    </message>
    <message>
        <source>%1 takes %2 to %3 on this bar, not %4</source>
        <translation>此设备上 %1 的取值为 %2 到 %3，不能是 %4</translation>
    </message>
    <message>
        <source>cannot read the range of %1, nothing was sent</source>
        <translation>无法读取 %1 的取值范围，未发送任何设置</translation>
    </message>
    <message>
        <source>%1 on bar %2</source>
        <translation>%1，设备 %2</translation>
    </message>
    <message>
        <source>no bar is connected</source>
        <translation>没有连接设备</translation>
    </message>
    <message>
        <source>no bar matches &quot;%1&quot;</source>
        <translation>没有与“%1”匹配的设备</translation>
    </message>
    <message>
        <source>several bars are connected, name one</source>
        <translation>连接了多台设备，请指定一台</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names several bars</source>
        <translation>“%1”对应多台设备</translation>
    </message>
    <message>
        <source>cannot open the bar</source>
        <translation>无法打开设备</translation>
    </message>
    <message>
        <source>model %1  firmware %2  audio %3</source>
        <translation>型号 %1  固件 %2  音频 %3</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>unknown setting &quot;%1&quot;</source>
        <translation>未知设置项“%1”</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a value of %2</source>
        <translation>“%1”不是 %2 的取值</translation>
    </message>
    <message>
        <source>%1 restarts the bar, so it comes last</source>
        <translation>%1 会重启设备，必须放在最后</translation>
    </message>
    <message>
        <source>the bar refused %1 %2</source>
        <translation>设备拒绝了 %1 %2</translation>
    </message>
    <message>
        <source>The bar restarts to apply %1.</source>
        <translation>设备正在重启以应用 %1。</translation>
    </message>
    <message>
        <source>cannot read back %1</source>
        <translation>无法回读 %1</translation>
    </message>
    <message>
        <source>%1 set to %2 reads back %3</source>
        <translation>%1 设为 %2，回读为 %3</translation>
    </message>
    <message>
        <source>preset takes save|load 1|2</source>
        <translation>preset 的参数为 save|load 1|2</translation>
    </message>
    <message>
        <source>the bar refused to %1 preset %2</source>
        <translation>设备拒绝了预置位 %2 的 %1</translation>
    </message>
    <message>
        <source>reset needs --yes when not run on a terminal</source>
        <translation>不在终端上运行时 reset 需要 --yes</translation>
    </message>
    <message>
        <source>Restore the factory defaults of bar %1? [y/N] </source>
        <translation>恢复设备 %1 的出厂设置？[y/N] </translation>
    </message>
    <message>
        <source>reset not confirmed</source>
        <translation>未确认恢复出厂设置</translation>
    </message>
    <message>
        <source>the bar refused the factory reset</source>
        <translation>设备拒绝了恢复出厂设置</translation>
    </message>
    <message>
        <source>the package check was stopped</source>
        <translation>升级包检查已停止</translation>
    </message>
    <message>
        <source>another upgrade of this bar is under way</source>
        <translation>此设备的另一个升级正在进行</translation>
    </message>
    <message>
        <source>upgrade stopped before the camera was switched into its upgrade mode</source>
        <translation>升级在摄像头切换到升级模式之前已停止</translation>
    </message>
    <message>
        <source>the bar stays in its boot loader; use oriactl recover</source>
        <translation>设备停留在引导程序中；请使用 oriactl recover</translation>
    </message>
    <message>
        <source>Bar %1 runs firmware %2</source>
        <translation>设备 %1 运行固件 %2</translation>
    </message>
    <message>
        <source>the bar did not come back after its upgrade</source>
        <translation>设备升级后没有重新连接</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>PROBLEM</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>fix: %1</source>
        <translation>解决：%1</translation>
    </message>
    <message>
        <source>recovery stopped before the first boot-loader command</source>
        <translation>恢复在第一条引导程序命令之前已停止</translation>
    </message>
    <message>
        <source>recovery failed: %1</source>
        <translation>恢复失败：%1</translation>
    </message>
    <message>
        <source>The bar is recovered and restarts.</source>
        <translation>设备已恢复，正在重启。</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>显示本帮助。</translation>
    </message>
    <message>
        <source>Prints JSON (list, show, check, profile; upgrade and recover: one object a step).</source>
        <translation>输出 JSON（list、show、check、profile；upgrade 和 recover：每个步骤一个对象）。</translation>
    </message>
    <message>
        <source>Confirms a factory reset.</source>
        <translation>确认恢复出厂设置。</translation>
    </message>
    <message>
        <source>Runs on simulated bars: one of the branding, or --simulate=NAME[@SERIAL],...</source>
        <translation>在模拟设备上运行：一台本品牌设备，或 --simulate=NAME[@SERIAL],...</translation>
    </message>
    <message>
        <source>Runs on the bars of the running oria-sim (not upgrade, recover, watch).</source>
        <translation>在正在运行的 oria-sim 的设备上运行（upgrade、recover、watch 除外）。</translation>
    </message>
    <message>
        <source>Usage: oriactl %1</source>
        <translation>用法：oriactl %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>没有给出命令</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>the default profile</source>
        <translation>默认配置</translation>
    </message>
    <message>
        <source>profile &quot;%1&quot;</source>
        <translation>配置“%1”</translation>
    </message>
    <message>
        <source>%1, serial number %2</source>
        <translation>%1，序列号 %2</translation>
    </message>
    <message>
        <source>%1 on USB port %2</source>
        <translation>%1，USB 端口 %2</translation>
    </message>
    <message>
        <source>%1 (bar %2)</source>
        <translation>%1（设备 %2）</translation>
    </message>
    <message>
        <source>profile auto takes on|off [BAR]</source>
        <translation>profile auto 的参数为 on|off [BAR]</translation>
    </message>
    <message>
        <source>profile takes save, apply, show, delete, list or auto</source>
        <translation>profile 的操作为 save、apply、show、delete、list 或 auto</translation>
    </message>
    <message>
        <source>profile %1 takes [BAR] [NAME]</source>
        <translation>profile %1 的参数为 [BAR] [NAME]</translation>
    </message>
    <message>
        <source>Saved %1 of bar %2 (%3 settings) in %4</source>
        <translation>已保存设备 %2 的%1（%3 个设置项），位于 %4</translation>
    </message>
    <message>
        <source>the bar has no %1</source>
        <translation>设备没有%1</translation>
    </message>
    <message>
        <source>the bar is being upgraded</source>
        <translation>设备正在升级</translation>
    </message>
    <message>
        <source>%1 is not applied, nothing was sent: %2</source>
        <translation>%1未应用，未发送任何设置：%2</translation>
    </message>
    <message>
        <source>differs: %1</source>
        <translation>不一致：%1</translation>
    </message>
    <message>
        <source>Applied %1 to bar %2: %3 settings sent, %4 differ.</source>
        <translation>已将%1应用到设备 %2：发送 %3 个设置项，%4 个不一致。</translation>
    </message>
    <message>
        <source>%1 settings of %2 differ on bar %3</source>
        <translation>设备 %3 上%2的 %1 个设置项不一致</translation>
    </message>
    <message>
        <source>profile list takes [BAR]</source>
        <translation>profile list 的参数为 [BAR]</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>（默认）</translation>
    </message>
    <message>
        <source>saved %1</source>
        <translation>保存于 %1</translation>
    </message>
    <message>
        <source>automatic application %1</source>
        <translation>自动应用 %1</translation>
    </message>
    <message>
        <source>another oriactl watch is running; this one ends</source>
        <translation>另一个 oriactl watch 正在运行；本次结束</translation>
    </message>
    <message>
        <source>cannot watch for bars: the hot-plug news cannot be had (see the log)</source>
        <translation>无法监视设备：无法获取热插拔通知（见日志）</translation>
    </message>
    <message>
        <source>Watching for bars; Ctrl-C ends.</source>
        <translation>正在监视设备；按 Ctrl-C 结束。</translation>
    </message>
    <message>
        <source>as root: install -m 644 %1 /etc/udev/rules.d/ &amp;&amp; udevadm control --reload, then unplug and re-plug the bar</source>
        <translation>以 root 身份执行：install -m 644 %1 /etc/udev/rules.d/ &amp;&amp; udevadm control --reload，然后拔下并重新插上设备</translation>
    </message>
    <message>
        <source>install the program&apos;s package (velquarin-oria), which installs them; or, as root, copy %1 from the program&apos;s source (packaging/) to /etc/udev/rules.d and run udevadm control --reload; then unplug and re-plug the bar</source>
        <translation>安装本程序的软件包（velquarin-oria），它会安装这些规则；或以 root 身份将程序源码中（packaging/）的 %1 复制到 /etc/udev/rules.d 并执行 udevadm control --reload；然后拔下并重新插上设备</translation>
    </message>
    <message>
        <source>as root, until the bar leaves the bus: setfacl -m u:%1:rw %2</source>
        <translation>以 root 身份执行（在设备离开总线前有效）：setfacl -m u:%1:rw %2</translation>
    </message>
    <message>
        <source>as root: echo on &gt; /sys/bus/usb/devices/%1/power/control</source>
        <translation>以 root 身份执行：echo on &gt; /sys/bus/usb/devices/%1/power/control</translation>
    </message>
    <message>
        <source>the udev rules give the access; </source>
        <translation>udev 规则授予访问权限；</translation>
    </message>
    <message>
        <source>the installed rules hand out a boot ROM&apos;s node only under the bars&apos; USB ids, and this one shows %1; </source>
        <translation>已安装的规则只对本设备的 USB ID 开放引导 ROM 的节点，而此设备显示为 %1；</translation>
    </message>
    <message>
        <source>the installed rules give the access to the user of the active local session when the bar appears: unplug and re-plug it while logged in at the computer; or </source>
        <translation>已安装的规则在设备出现时将访问权限授予当前本地会话的用户：请在本机登录状态下拔下并重新插上设备；或</translation>
    </message>
    <message>
        <source>always on</source>
        <translation>始终开启</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>%1: the bar may be suspended and drop off during an upgrade</source>
        <translation>%1：设备可能被挂起，在升级过程中断开</translation>
    </message>
    <message>
        <source>the udev rules keep the power on only under the bars&apos; own USB ids, and this device shows %1; </source>
        <translation>udev 规则只对本设备的 USB ID 保持供电，而此设备显示为 %1；</translation>
    </message>
    <message>
        <source>the udev rules keep it on; </source>
        <translation>udev 规则保持其供电；</translation>
    </message>
    <message>
        <source>the installed rules keep it on from the bar&apos;s next plug-in: unplug and re-plug it; or </source>
        <translation>已安装的规则从设备下次插入起保持供电：请拔下并重新插上设备；或</translation>
    </message>
    <message>
        <source>: a camera</source>
        <translation>：摄像头</translation>
    </message>
    <message>
        <source>: in its boot stage </source>
        <translation>：处于引导阶段 </translation>
    </message>
    <message>
        <source>this user may open it</source>
        <translation>当前用户可以打开</translation>
    </message>
    <message>
        <source>this user may not open it: %1 (errno %2)</source>
        <translation>当前用户无法打开：%1（errno %2）</translation>
    </message>
    <message>
        <source>loaded</source>
        <translation>已加载</translation>
    </message>
    <message>
        <source>not loaded; the kernel loads it when a bar needs it</source>
        <translation>未加载；设备需要时内核会加载</translation>
    </message>
    <message>
        <source>not loaded, and this container has no modules of the running kernel</source>
        <translation>未加载，且此容器中没有当前内核的模块</translation>
    </message>
    <message>
        <source>the running kernel&apos;s modules (%1) are not installed</source>
        <translation>当前内核的模块（%1）未安装</translation>
    </message>
    <message>
        <source>not in this kernel (%1)</source>
        <translation>此内核（%1）中没有</translation>
    </message>
    <message>
        <source>a container cannot load kernel modules: on the host, as root: modprobe </source>
        <translation>容器无法加载内核模块：请在主机上以 root 身份执行：modprobe </translation>
    </message>
    <message>
        <source>as root: apt install linux-image-%1, or boot a kernel whose modules are installed</source>
        <translation>以 root 身份执行：apt install linux-image-%1，或启动一个已安装模块的内核</translation>
    </message>
    <message>
        <source>this kernel was built without it: boot one that has it, such as Debian&apos;s linux-image-amd64</source>
        <translation>此内核编译时未包含它：请启动包含它的内核，如 Debian 的 linux-image-amd64</translation>
    </message>
    <message>
        <source>%1 is in none of %2</source>
        <translation>%1 不在 %2 中的任何一处</translation>
    </message>
    <message>
        <source> (%1 is not read by udev)</source>
        <translation>（udev 不读取 %1）</translation>
    </message>
    <message>
        <source>none plugged in</source>
        <translation>未插入</translation>
    </message>
    <message>
        <source>%1 of %2 MiB</source>
        <translation>%1 / %2 MiB</translation>
    </message>
    <message>
        <source>stopping the upgrade</source>
        <translation>正在停止升级</translation>
    </message>
    <message>
        <source>the upgrade cannot be stopped now, it goes on; do not unplug the bar</source>
        <translation>升级现在无法停止，将继续进行；请勿拔下设备</translation>
    </message>
    <message>
        <source>oria-sim got no command</source>
        <translation>oria-sim 没有收到命令</translation>
    </message>
    <message>
        <source>%1 does not run on oria-sim&apos;s bars</source>
        <translation>%1 不能在 oria-sim 的设备上运行</translation>
    </message>
    <message>
        <source>no oria-sim is running (%1)</source>
        <translation>没有正在运行的 oria-sim（%1）</translation>
    </message>
    <message>
        <source>oria-sim did not answer</source>
        <translation>oria-sim 没有应答</translation>
    </message>
    <message>
        <source>Lists the connected bars with their index, name, model, versions, USB port and serial number.</source>
        <translation>列出已连接的设备及其序号、名称、型号、版本、USB 端口和序列号。</translation>
    </message>
    <message>
        <source>Prints every setting of the Controls and Color Adjustment pages, read from the bar.</source>
        <translation>输出从设备读取的“控制”和“色彩调节”页面的全部设置。</translation>
    </message>
    <message>
        <source>Applies the settings in the order given; each is read back.</source>
        <translation>按给出的顺序应用设置；每项都会回读。</translation>
    </message>
    <message>
        <source>Saves or recalls the camera position of a preset.</source>
        <translation>保存或调用预置位的摄像头位置。</translation>
    </message>
    <message>
        <source>Restores the bar&apos;s factory defaults.</source>
        <translation>恢复设备的出厂设置。</translation>
    </message>
    <message>
        <source>Upgrades the bar&apos;s firmware from the package, then reads its new version.</source>
        <translation>用升级包升级设备固件，然后读取其新版本。</translation>
    </message>
    <message>
        <source>Upgrades a bar stuck in a boot stage from the package; with several, PORT (1-2.3) says which.</source>
        <translation>用升级包升级停留在引导阶段的设备；有多台时由 PORT（如 1-2.3）指定。</translation>
    </message>
    <message>
        <source>Saves the bar&apos;s settings as a profile (the default one without NAME), applies one (each setting read back),
      shows or deletes one. A single operand is BAR when it names a connected bar, else NAME.</source>
        <translation>将设备的设置保存为配置（不带 NAME 时为默认配置），应用配置（每项设置都会回读），
      显示或删除配置。只有一个参数时，若它指向已连接的设备则为 BAR，否则为 NAME。</translation>
    </message>
    <message>
        <source>Lists the saved profiles, of every bar or of one.</source>
        <translation>列出已保存的配置，全部设备的或某一台的。</translation>
    </message>
    <message>
        <source>Turns on or off that the bar&apos;s default profile is applied whenever the bar appears.</source>
        <translation>开启或关闭：设备每次出现时自动应用其默认配置。</translation>
    </message>
    <message>
        <source>Applies each bar&apos;s default profile when the bar appears and after a resume, until Ctrl-C
      (the user service; while the window runs, the window does it).</source>
        <translation>在设备出现时及系统唤醒后应用每台设备的默认配置，直到按下 Ctrl-C
      （用户服务；窗口程序运行时由窗口完成）。</translation>
    </message>
    <message>
        <source>Checks this computer before an upgrade: the udev rules, the kernel modules, and for each bar its nodes, whether this user may open them, and its USB power. Exit status 0 when all is well, 1 otherwise.</source>
        <translation>升级前检查本机：udev 规则、内核模块，以及每台设备的节点、当前用户能否打开它们和设备的 USB 供电。全部正常时退出状态为 0，否则为 1。</translation>
    </message>
    <message>
        <source>udev rules</source>
        <translation>udev 规则</translation>
    </message>
    <message>
        <source>kernel module</source>
        <translation>内核模块</translation>
    </message>
    <message>
        <source>bars</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>bar</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>声音</translation>
    </message>
    <message>
        <source>upgrade port</source>
        <translation>升级端口</translation>
    </message>
    <message>
        <source>USB power</source>
        <translation>USB 供电</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>The profile file %1 cannot be read: %2.</source>
        <translation>无法读取配置文件 %1：%2。</translation>
    </message>
    <message>
        <source>The profile file %1 is damaged: %2; it is left as it is.</source>
        <translation>配置文件 %1 已损坏：%2；该文件保持原样。</translation>
    </message>
    <message>
        <source>The profile file %1 was %2; nothing of it is used.</source>
        <translation>配置文件 %1 %2；其中的内容均未使用。</translation>
    </message>
    <message>
        <source>The profile file %1 belongs to another bar (%2), not to this one (%3); nothing of it is used.</source>
        <translation>配置文件 %1 属于另一台设备（%2），而不是这台（%3）；其中的内容均未使用。</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>无法删除 %1</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>the default profile</source>
        <translation>默认配置</translation>
    </message>
    <message>
        <source>profile &quot;%1&quot;</source>
        <translation>配置“%1”</translation>
    </message>
    <message>
        <source>unterminated object</source>
        <translation>对象未结束</translation>
    </message>
    <message>
        <source>missing name separator</source>
        <translation>缺少名称分隔符</translation>
    </message>
    <message>
        <source>unterminated array</source>
        <translation>数组未结束</translation>
    </message>
    <message>
        <source>missing value separator</source>
        <translation>缺少值分隔符</translation>
    </message>
    <message>
        <source>illegal value</source>
        <translation>非法的值</translation>
    </message>
    <message>
        <source>invalid termination by number</source>
        <translation>以数字非法结束</translation>
    </message>
    <message>
        <source>illegal number</source>
        <translation>非法的数字</translation>
    </message>
    <message>
        <source>invalid escape sequence</source>
        <translation>无效的转义序列</translation>
    </message>
    <message>
        <source>invalid UTF8 string</source>
        <translation>无效的 UTF-8 字符串</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>字符串未结束</translation>
    </message>
    <message>
        <source>object is missing after a comma</source>
        <translation>逗号后缺少对象</translation>
    </message>
    <message>
        <source>too deeply nested document</source>
        <translation>文档嵌套过深</translation>
    </message>
    <message>
        <source>too large document</source>
        <translation>文档过大</translation>
    </message>
    <message>
        <source>garbage at the end of the document</source>
        <translation>文档末尾有多余内容</translation>
    </message>
    <message>
        <source>no error occurred</source>
        <translation>没有错误</translation>
    </message>
    <message>
        <source>a profile is not an object</source>
        <translation>某个配置不是对象</translation>
    </message>
    <message>
        <source>a profile has no name (the default profile&apos;s is &quot;&quot;)</source>
        <translation>某个配置没有名称（默认配置的名称为 &quot;&quot;）</translation>
    </message>
    <message>
        <source>%1 has no &quot;settings&quot; object</source>
        <translation>%1 没有 &quot;settings&quot; 对象</translation>
    </message>
    <message>
        <source>%1 has an unknown setting &quot;%2&quot;</source>
        <translation>%1 含有未知的设置 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 has a value of %2 that it cannot take</source>
        <translation>%1 中 %2 的值不可取</translation>
    </message>
    <message>
        <source>%1 has a speaker volume outside 0 to 100</source>
        <translation>%1 的扬声器音量不在 0 到 100 之间</translation>
    </message>
    <message>
        <source>%1, serial number %2</source>
        <translation>%1，序列号 %2</translation>
    </message>
    <message>
        <source>%1 on USB port %2</source>
        <translation>%1，USB 端口 %2</translation>
    </message>
    <message>
        <source>not JSON (%1 at byte %2)</source>
        <translation>不是 JSON（第 %2 字节处%1）</translation>
    </message>
    <message>
        <source>not a profile file (no &quot;format&quot;: &quot;%1&quot;)</source>
        <translation>不是配置文件（没有 &quot;format&quot;: &quot;%1&quot;）</translation>
    </message>
    <message>
        <source>no valid &quot;version&quot;</source>
        <translation>没有有效的 &quot;version&quot;</translation>
    </message>
    <message>
        <source>written by a newer version of the program (format version %1; this one reads up to %2)</source>
        <translation>由更新版本的程序写入（格式版本 %1；本程序最多读取到 %2）</translation>
    </message>
    <message>
        <source>no &quot;bar&quot; with its &quot;model&quot;</source>
        <translation>没有带 &quot;model&quot; 的 &quot;bar&quot;</translation>
    </message>
    <message>
        <source>&quot;auto-apply&quot; is neither true nor false</source>
        <translation>&quot;auto-apply&quot; 既不是 true 也不是 false</translation>
    </message>
    <message>
        <source>no &quot;profiles&quot; list</source>
        <translation>没有 &quot;profiles&quot; 列表</translation>
    </message>
    <message>
        <source>%1 is there twice</source>
        <translation>%1 出现了两次</translation>
    </message>
    <message>
        <source>cannot read the range of %1</source>
        <translation>无法读取 %1 的范围</translation>
    </message>
    <message>
        <source>%1 %2 is outside the bar&apos;s range %3 to %4</source>
        <translation>%1 %2 超出了设备的范围 %3 到 %4</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>the bar refused %1 %2</source>
        <translation>设备拒绝了 %1 %2</translation>
    </message>
    <message>
        <source>%1 cannot be read back</source>
        <translation>%1 无法回读</translation>
    </message>
    <message>
        <source>%1 %2 reads back %3</source>
        <translation>%1 %2 回读为 %3</translation>
    </message>
    <message>
        <source>the speaker refused volume %1</source>
        <translation>扬声器拒绝了音量 %1</translation>
    </message>
    <message>
        <source>speaker-volume %1 reads back %2</source>
        <translation>speaker-volume %1 回读为 %2</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>无法读取 %1</translation>
    </message>
</context>
<context>
    <name>SimulatorWindow</name>
    <message>
        <source>Simulator</source>
        <translation>模拟器</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>USB ID</source>
        <translation>USB 标识</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Video bar</source>
        <translation>视频条</translation>
    </message>
    <message>
        <source>Other camera</source>
        <translation>其他摄像头</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Plug QX KV05 bar</source>
        <translation>插入 QX KV05 视频条</translation>
    </message>
    <message>
        <source>Plug Velquarin KX10 bar</source>
        <translation>插入 Velquarin KX10 视频条</translation>
    </message>
    <message>
        <source>Plug other camera</source>
        <translation>插入其他摄像头</translation>
    </message>
    <message>
        <source>Unplug</source>
        <translation>拔出</translation>
    </message>
    <message>
        <source>Plug back</source>
        <translation>重新插入</translation>
    </message>
    <message>
        <source>Restart bar</source>
        <translation>重启视频条</translation>
    </message>
    <message>
        <source>Transfers:</source>
        <translation>传输次数：</translation>
    </message>
    <message>
        <source>Fail next transfers</source>
        <translation>使后续传输失败</translation>
    </message>
    <message>
        <source>Answer garbage</source>
        <translation>返回乱码</translation>
    </message>
    <message>
        <source>Clear faults</source>
        <translation>清除故障</translation>
    </message>
    <message>
        <source>plugged in</source>
        <translation>已插入</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>已拔出</translation>
    </message>
    <message>
        <source>boot loader: ROM</source>
        <translation>引导程序：ROM</translation>
    </message>
    <message>
        <source>boot loader: Updater</source>
        <translation>引导程序：Updater</translation>
    </message>
    <message>
        <source>boot loader: u-Boot</source>
        <translation>引导程序：u-Boot</translation>
    </message>
    <message>
        <source>Time out next transfers</source>
        <translation>后续传输超时</translation>
    </message>
    <message>
        <source>ROM</source>
        <translation>ROM</translation>
    </message>
    <message>
        <source>Updater</source>
        <translation>Updater</translation>
    </message>
    <message>
        <source>u-Boot</source>
        <translation>u-Boot</translation>
    </message>
    <message>
        <source>Enter boot loader</source>
        <translation>进入引导程序</translation>
    </message>
    <message>
        <source>Drop off after transfers</source>
        <translation>传输后断开</translation>
    </message>
    <message>
        <source>Audio upgrade fails</source>
        <translation>音频模块升级失败</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Audio module works for:</source>
        <translation>音频模块工作时长：</translation>
    </message>
    <message>
        <source>USB port</source>
        <translation>USB 端口</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Simulated devices</source>
        <translation>模拟设备</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>传输次数</translation>
    </message>
    <message>
        <source>Boot loader stage</source>
        <translation>引导程序阶段</translation>
    </message>
    <message>
        <source>Audio module works for</source>
        <translation>音频模块工作时长</translation>
    </message>
</context>
<context>
    <name>SupportLinks</name>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;Documentation</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;文档</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;Application and Firmware</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;应用程序和固件</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;Contact Support</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: #595959;&apos; href=&quot;%1/&quot;&gt;联系支持</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1&quot; target=_blank&gt;Documentation&lt;/a&gt;</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1&quot; target=_blank&gt;文档&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1&quot; target=_blank&gt;Application and Firmware&lt;/a&gt;</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1&quot; target=_blank&gt;应用程序和固件&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1/&quot;&gt;Application and Firmware</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1/&quot;&gt;应用程序和固件</translation>
    </message>
    <message>
        <source>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1/&quot;&gt;Contact Support</source>
        <translation>&lt;style&gt; a {text-decoration: none} &lt;/style&gt;&lt;a style=&apos;color: %2;&apos; href=&quot;%1/&quot;&gt;联系支持</translation>
    </message>
    <message>
        <source>No web browser could be opened. The page&apos;s address is:&lt;br&gt;%1</source>
        <translation>无法打开网页浏览器。该页面的地址是：&lt;br&gt;%1</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Operation not permitted</source>
        <translation>不允许的操作</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>没有那个文件或目录</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>输入/输出错误</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>没有那个设备或地址</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>权限不够</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>设备或资源忙</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>文件已存在</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>没有那个设备</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>不是目录</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>是一个目录</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>无效的参数</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>打开的文件过多</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>设备上没有空间</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>只读文件系统</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>文件名过长</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>符号连接的层数过多</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>超出磁盘配额</translation>
    </message>
</context>
<context>
    <name>titleBar</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Light or dark theme</source>
        <translation>浅色或深色主题</translation>
    </message>
    <message>
        <source>Language: English or Chinese (restarts the program)</source>
        <translation>语言：英文或中文（将重启程序）</translation>
    </message>
</context>
<context>
    <name>Upgrade</name>
    <message>
        <source>it belongs to another user (uid %1)</source>
        <translation>它属于另一个用户（uid %1）</translation>
    </message>
    <message>
        <source>it is open to other users (mode %1)</source>
        <translation>其他用户也可访问它（权限 %1）</translation>
    </message>
    <message>
        <source>it is a link or not a folder</source>
        <translation>它是链接或不是文件夹</translation>
    </message>
    <message>
        <source>cannot use the lock folder %1: %2</source>
        <translation>无法使用锁文件夹 %1：%2</translation>
    </message>
    <message>
        <source>cannot use the lock folder %1: %2: %3</source>
        <translation>无法使用锁文件夹 %1：%2：%3</translation>
    </message>
    <message>
        <source>not enough space in %1</source>
        <translation>%1 中空间不足</translation>
    </message>
    <message>
        <source>the entry %1 comes twice</source>
        <translation>条目 %1 出现了两次</translation>
    </message>
    <message>
        <source>the entry %1 is both a file and a folder</source>
        <translation>条目 %1 既是文件又是文件夹</translation>
    </message>
    <message>
        <source>the entry %1 has a name too long</source>
        <translation>条目 %1 的名称过长</translation>
    </message>
    <message>
        <source>cannot write %1 in %2: %3</source>
        <translation>无法在 %2 中写入 %1：%3</translation>
    </message>
    <message>
        <source>an absolute path: </source>
        <translation>绝对路径：</translation>
    </message>
    <message>
        <source>a path that leaves the folder: </source>
        <translation>超出文件夹的路径：</translation>
    </message>
    <message>
        <source>the folder</source>
        <translation>该文件夹</translation>
    </message>
    <message>
        <source>the archive cannot be read from its start: </source>
        <translation>无法从头读取压缩包：</translation>
    </message>
    <message>
        <source>not a zip archive</source>
        <translation>不是 zip 压缩包</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>a damaged archive</source>
        <translation>压缩包已损坏</translation>
    </message>
    <message>
        <source>more than %1 entries</source>
        <translation>条目多于 %1 个</translation>
    </message>
    <message>
        <source>no entries</source>
        <translation>没有条目</translation>
    </message>
    <message>
        <source>an entry whose name is not UTF-8: </source>
        <translation>名称不是 UTF-8 的条目：</translation>
    </message>
    <message>
        <source>the entry %1 is encrypted</source>
        <translation>条目 %1 已加密</translation>
    </message>
    <message>
        <source>a link: </source>
        <translation>链接：</translation>
    </message>
    <message>
        <source>neither a file nor a folder: </source>
        <translation>既不是文件也不是文件夹：</translation>
    </message>
    <message>
        <source>an entry without a name</source>
        <translation>没有名称的条目</translation>
    </message>
    <message>
        <source>the entry %1 cannot be unpacked</source>
        <translation>无法解压条目 %1</translation>
    </message>
    <message>
        <source>the entry %1 has holes</source>
        <translation>条目 %1 含有空洞</translation>
    </message>
    <message>
        <source>the entry %1 unpacks to more than %2 bytes</source>
        <translation>条目 %1 解压后超过 %2 字节</translation>
    </message>
    <message>
        <source>more than %1 bytes unpacked</source>
        <translation>解压超过 %1 字节</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 不是普通文件</translation>
    </message>
    <message>
        <source>cannot unpack: </source>
        <translation>无法解压：</translation>
    </message>
    <message>
        <source>cannot create the folder </source>
        <translation>无法创建文件夹 </translation>
    </message>
    <message>
        <source>cannot create a folder in %1: %2</source>
        <translation>无法在 %1 中创建文件夹：%2</translation>
    </message>
    <message>
        <source>cannot lock the folder %1: %2</source>
        <translation>无法锁定文件夹 %1：%2</translation>
    </message>
    <message>
        <source>the script sends no command to the bar</source>
        <translation>脚本没有向设备发送任何命令</translation>
    </message>
    <message>
        <source>cannot read </source>
        <translation>无法读取 </translation>
    </message>
    <message>
        <source>the script would run more than %1 lines</source>
        <translation>脚本将运行超过 %1 行</translation>
    </message>
    <message>
        <source>scripts nested more than %1 deep: </source>
        <translation>脚本嵌套超过 %1 层：</translation>
    </message>
    <message>
        <source>a file outside the package: </source>
        <translation>升级包之外的文件：</translation>
    </message>
    <message>
        <source>a file the package lacks: </source>
        <translation>升级包中缺少的文件：</translation>
    </message>
    <message>
        <source>not a regular file: </source>
        <translation>不是普通文件：</translation>
    </message>
    <message>
        <source>larger than %1 bytes: </source>
        <translation>大于 %1 字节：</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>cannot read %1 within %2 bytes</source>
        <translation>无法在 %2 字节内读取 %1</translation>
    </message>
    <message>
        <source>%1 audio images, the module takes one</source>
        <translation>有 %1 个音频映像，音频模块只接受一个</translation>
    </message>
    <message>
        <source>the audio image has %1 bytes, not 1 to %2</source>
        <translation>音频映像有 %1 字节，不在 1 到 %2 之间</translation>
    </message>
    <message>
        <source>an entry the package needs is missing</source>
        <translation>缺少升级包所需的条目</translation>
    </message>
    <message>
        <source>the script cannot run: </source>
        <translation>脚本无法运行：</translation>
    </message>
    <message>
        <source>the script does not send the system image </source>
        <translation>脚本没有发送系统映像 </translation>
    </message>
    <message>
        <source>the system image names no model</source>
        <translation>系统映像未指明型号</translation>
    </message>
    <message>
        <source>the script sends %1, an image for model %2, with a system image for model %3</source>
        <translation>脚本发送的 %1 是型号 %2 的映像，而系统映像是型号 %3 的</translation>
    </message>
    <message>
        <source>the package is for model %1, the bar is model %2</source>
        <translation>升级包适用于型号 %1，设备是型号 %2</translation>
    </message>
    <message>
        <source>the audio image cannot be read</source>
        <translation>无法读取音频映像</translation>
    </message>
</context>
<context>
    <name>UpgradeThread</name>
    <message>
        <source>Upgrade failed.</source>
        <translation>升级失败。</translation>
    </message>
    <message>
        <source>A file of the upgrade package was changed after the package was checked; it was not sent to the device. Choose the package again.</source>
        <translation>升级包中的文件在检查之后被更改，未发送到设备。请重新选择升级包。</translation>
    </message>
    <message>
        <source>XMOS Upgrade failed</source>
        <translation>音频模块升级失败</translation>
    </message>
    <message>
        <source>No device detected, please make sure your device is connected correctly.</source>
        <translation>未检测到设备，请确认设备连接正确。</translation>
    </message>
    <message>
        <source>The device is not able to upgrade, please try again.</source>
        <translation>设备无法升级，请重试。</translation>
    </message>
    <message>
        <source>Upgrade done.</source>
        <translation>升级完成。</translation>
    </message>
    <message>
        <source>Upgrading the audio module</source>
        <translation>正在升级音频模块</translation>
    </message>
    <message>
        <source>Starting the camera&apos;s boot loader</source>
        <translation>正在启动摄像头的引导程序</translation>
    </message>
    <message>
        <source>Switching the camera into its upgrade mode</source>
        <translation>正在将摄像头切换到升级模式</translation>
    </message>
    <message>
        <source>Writing the camera&apos;s firmware</source>
        <translation>正在写入摄像头固件</translation>
    </message>
    <message>
        <source>The device&apos;s upgrade port cannot be opened: this user may not open it. The program&apos;s udev rules give the access; as root, install them with &quot;install -m 644 packaging/70-velquarin-oria.rules /etc/udev/rules.d/&quot; and &quot;udevadm control --reload&quot; (the package installs them itself), then unplug and re-plug the device.</source>
        <translation>无法打开设备的升级端口：当前用户没有打开它的权限。本程序的 udev 规则会授予此权限；请以 root 身份执行 &quot;install -m 644 packaging/70-velquarin-oria.rules /etc/udev/rules.d/&quot; 和 &quot;udevadm control --reload&quot; 安装规则（安装软件包时会自动安装），然后拔下并重新插入设备。</translation>
    </message>
    <message>
        <source>Several devices are in their upgrade mode at once (USB ports %1). Recover one at a time: unplug the others, or name the port: &quot;oriactl recover PORT PACKAGE.zip&quot;.</source>
        <translation>有多台设备同时处于升级模式（USB 端口 %1）。请一次恢复一台：拔下其他设备，或指定端口：&quot;oriactl recover PORT PACKAGE.zip&quot;。</translation>
    </message>
</context>
</TS>
