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
        <source>No web browser could be opened. The page&apos;s address is:&lt;br&gt;%1</source>
        <translation>无法打开网页浏览器。该页面的地址是：&lt;br&gt;%1</translation>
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
